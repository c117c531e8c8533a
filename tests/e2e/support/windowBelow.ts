import { type ChildProcess, execFileSync, spawn, spawnSync } from "node:child_process";
import { becomesTrue } from "./poll";

type Point = { x: number; y: number };
type ReportedEvents = "button" | "keyboard";

// xev names its window and sets no class.
function shownWindow(): string | undefined {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Event Tester$"], { encoding: "utf8" });
  return found.stdout.split("\n").find((line) => line.trim() !== "");
}

// A plain window under the overlay that reports every button or key press it receives, to tell
// whether a click passed through the overlay or a key reached the window in front.
export class WindowBelow {
  private output = "";

  private constructor(private readonly xev: ChildProcess) {
    xev.stdout?.on("data", (chunk: Buffer) => {
      this.output += chunk.toString();
    });
  }

  static async open(
    size: { width: number; height: number },
    events: readonly ReportedEvents[] = ["button"],
  ): Promise<WindowBelow> {
    const geometry = `${size.width}x${size.height}+0+0`;
    const selection = events.flatMap((kind) => ["-event", kind]);
    const xev = spawn("xev", ["-geometry", geometry, ...selection], { stdio: ["ignore", "pipe", "ignore"] });
    const below = new WindowBelow(xev);
    await becomesTrue(() => shownWindow() !== undefined, 5_000);
    return below;
  }

  async receivesClickAt(point: Point, deadlineMs: number): Promise<boolean> {
    const before = this.presses();
    execFileSync("xdotool", ["mousemove", String(point.x), String(point.y), "click", "1"]);
    return becomesTrue(() => this.presses() > before, deadlineMs);
  }

  // Gives it the keyboard focus the way a user's click on it would.
  activate(): void {
    const window = shownWindow();
    if (window === undefined) throw new Error("the window below is not on the screen");
    execFileSync("xdotool", ["windowactivate", "--sync", window]);
  }

  // Whether the window manager has it as the window in front, the one that gets the keys.
  isActive(): boolean {
    const active = spawnSync("xdotool", ["getactivewindow"], { encoding: "utf8" }).stdout.trim();
    return active !== "" && active === shownWindow();
  }

  // How many presses of the key with this X key name (e.g. "Left") it has received so far.
  keyPresses(keyName: string): number {
    const pressed = (event: string) => event.startsWith("KeyPress") && event.includes(`, ${keyName}),`);
    return this.output.split("\n\n").filter(pressed).length;
  }

  close(): void {
    this.xev.kill("SIGTERM");
  }

  private presses(): number {
    return (this.output.match(/ButtonPress/g) ?? []).length;
  }
}
