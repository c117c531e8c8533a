// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { SkinId } from "../../game/skinId";
import { characterRoster } from "../../renderer/roster";
import { CharacterPicker } from "./CharacterPicker";
import { CharacterPortrait } from "./CharacterPortrait";

afterEach(() => {
  cleanup();
});

function renderPicker(skin: SkinId, disabled = false) {
  const onChange = vi.fn<(skin: SkinId) => void>();
  const view = render(<CharacterPicker skin={skin} disabled={disabled} onChange={onChange} />);
  const group = screen.getByRole("group", { name: "캐릭터 선택" });
  return { onChange, group, view };
}

// Returns whether the key's default action was left alone.
function press(target: HTMLElement, key: string): boolean {
  return fireEvent.keyDown(target, { key });
}

describe("CharacterPortrait", () => {
  it("shows exactly the first idle frame of the sheet, clipped to it", () => {
    const { container } = render(<CharacterPortrait skin="mochi" label="모찌 캐릭터 미리보기" />);
    const outer = screen.getByRole("img", { name: "모찌 캐릭터 미리보기" });
    expect(outer.getAttribute("viewBox")).toBe("61 58 206 270");
    const clip = outer.querySelector("svg");
    expect([clip?.getAttribute("x"), clip?.getAttribute("y"), clip?.getAttribute("width"), clip?.getAttribute("height")]).toEqual(
      ["61", "58", "206", "270"],
    );
    expect(clip?.getAttribute("viewBox")).toBe("61 58 206 270");
    const image = container.querySelector("image");
    expect(image?.getAttribute("href")).toBe(characterRoster.mochi.image);
    expect([image?.getAttribute("width"), image?.getAttribute("height")]).toEqual(["1254", "1254"]);
  });

  it("is hidden from assistive technology without a label", () => {
    const { container } = render(<CharacterPortrait skin="berry" />);
    expect(screen.queryByRole("img")).toBeNull();
    expect(container.querySelector("svg")?.getAttribute("aria-hidden")).toBe("true");
  });
});

describe("CharacterPicker", () => {
  it("shows the chosen character with its place among the options", () => {
    const { group } = renderPicker("sunny");
    expect(within(group).getByRole("img", { name: "써니 캐릭터 미리보기" })).toBeTruthy();
    expect(group.querySelector(".character-number")?.textContent).toBe("3 / 8");
    expect(group.querySelector(".character-name")?.textContent).toBe("써니, 8종 중 3번째");
    const pressed = within(group)
      .getAllByRole("button", { pressed: true })
      .map((button) => button.getAttribute("aria-label"));
    expect(pressed).toEqual(["써니"]);
  });

  it.each([
    { skin: "berry", way: "the next button", act: (group: HTMLElement) => fireEvent.click(within(group).getByRole("button", { name: "다음 캐릭터" })), chosen: "mochi" },
    { skin: "mochi", way: "the previous button", act: (group: HTMLElement) => fireEvent.click(within(group).getByRole("button", { name: "이전 캐릭터" })), chosen: "berry" },
    { skin: "berry", way: "Right", act: (group: HTMLElement) => press(within(group).getByRole("button", { name: "베리" }), "ArrowRight"), chosen: "mochi" },
    { skin: "mochi", way: "Left", act: (group: HTMLElement) => press(group, "ArrowLeft"), chosen: "berry" },
    { skin: "mint", way: "an option", act: (group: HTMLElement) => fireEvent.click(within(group).getByRole("button", { name: "루미" })), chosen: "lumi" },
  ] as const)("$way from $skin chooses $chosen", ({ skin, act, chosen }) => {
    const { onChange, group } = renderPicker(skin);
    act(group);
    expect(onChange.mock.calls).toEqual([[chosen]]);
  });

  it("holds back the page's own arrow-key action, and leaves other keys alone", () => {
    const { group } = renderPicker("mochi");
    expect(press(group, "ArrowRight")).toBe(false);
    expect(press(group, "ArrowUp")).toBe(true);
  });

  it("changes nothing while disabled, but still holds back the arrow keys", () => {
    const { onChange, group } = renderPicker("coral", true);
    for (const button of within(group).getAllByRole("button")) {
      expect(button.hasAttribute("disabled")).toBe(true);
      fireEvent.click(button);
    }
    expect(press(group, "ArrowLeft")).toBe(false);
    expect(press(group, "ArrowRight")).toBe(false);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("makes the portrait anew for a new character, so its float starts again", () => {
    const { group, view } = renderPicker("mochi");
    const before = group.querySelector(".character-portrait");
    view.rerender(<CharacterPicker skin="mint" disabled={false} onChange={vi.fn()} />);
    const after = group.querySelector(".character-portrait");
    expect(after).not.toBe(before);
    expect(within(group).getByRole("img", { name: "민트 캐릭터 미리보기" })).toBeTruthy();
  });
});
