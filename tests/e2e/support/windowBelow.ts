import { type ChildProcess, execFileSync, spawn, spawnSync } from "node:child_process";
import { becomesTrue } from "./poll";

type Point = { x: number; y: number };

// A plain window under the overlay that reports every button press it receives, to tell whether
// a click passed through the overlay.
export class WindowBelow {
  private output = "";

  private constructor(private readonly xev: ChildProcess) {
    xev.stdout?.on("data", (chunk: Buffer) => {
      this.output += chunk.toString();
    });
  }

  static async open(size: { width: number; height: number }): Promise<WindowBelow> {
    const geometry = `${size.width}x${size.height}+0+0`;
    const xev = spawn("xev", ["-geometry", geometry, "-event", "button"], { stdio: ["ignore", "pipe", "ignore"] });
    const below = new WindowBelow(xev);
    // xev names its window and sets no class.
    await becomesTrue(
      () => spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Event Tester$"]).status === 0,
      5_000,
    );
    return below;
  }

  async receivesClickAt(point: Point, deadlineMs: number): Promise<boolean> {
    const before = this.presses();
    execFileSync("xdotool", ["mousemove", String(point.x), String(point.y), "click", "1"]);
    return becomesTrue(() => this.presses() > before, deadlineMs);
  }

  close(): void {
    this.xev.kill("SIGTERM");
  }

  private presses(): number {
    return (this.output.match(/ButtonPress/g) ?? []).length;
  }
}
