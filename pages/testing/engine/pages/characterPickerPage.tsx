import { createRoot } from "react-dom/client";
import { CharacterPicker } from "../../../main/character/CharacterPicker";
import { CharacterPortrait } from "../../../main/character/CharacterPortrait";

// One portrait alone in a square box of page colour at the page's corner, and a picker as the
// lobby shows it.
const root = document.getElementById("root") as HTMLElement;
createRoot(root).render(
  <>
    <div id="portrait-box">
      <CharacterPortrait skin="mochi" label="모찌" />
    </div>
    <div id="picker-box">
      <CharacterPicker skin="mochi" disabled={false} onChange={() => {}} />
    </div>
  </>,
);
