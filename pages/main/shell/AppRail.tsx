import { Icon, type IconName } from "../icons/Icon";
import { pageTitles, type PageName } from "./pageNames";

const railIcons: Readonly<Record<PageName, IconName>> = { home: "home", settings: "controls" };

export type AppRailProps = { readonly page: PageName; readonly onChoose: (page: PageName) => void };

export function AppRail({ page, onChoose }: AppRailProps) {
  return (
    <aside className="app-rail">
      <button type="button" className="brand-mark" aria-label="Pebblewick 홈" onClick={() => onChoose("home")}>
        <img src="/brand/face.png" width={128} height={128} draggable={false} alt="" />
      </button>
      <nav className="rail-nav" aria-label="주 메뉴">
        {(["home", "settings"] as const).map((target) => (
          <button
            key={target}
            type="button"
            className="rail-button"
            aria-current={target === page ? "page" : undefined}
            onClick={() => onChoose(target)}
          >
            <Icon name={railIcons[target]} className="h-5 w-5" />
            {pageTitles[target]}
          </button>
        ))}
      </nav>
    </aside>
  );
}
