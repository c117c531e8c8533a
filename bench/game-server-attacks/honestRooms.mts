import type { WorldSnapshot } from "../../pages/game";
import { busiestPlay, startBot, type Bot } from "../../game-server/src/bots/bot";
import { shareOf, type AttackCounters, type AttackRole } from "./attackRole.mts";
import { attackerAddress } from "./loopbackAddresses.mts";
import { createTimeHistogram, histogramPercentile } from "./timeHistogram.mts";

const playersPerRoom = 6;
const bounds = { width: 1920, height: 1080 };
// Rooms fill this many at a time, as players arriving over a while would, not all at once.
const roomsFillingAtOnce = 3;
// A player refused or unanswered on the way in tries again a second later, as a person would.
const triesToEnter = 10;
const retryMs = 1000;

async function tryAgain<T>(run: () => Promise<T>): Promise<T> {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await run();
    } catch (error) {
      if (attempt >= triesToEnter) throw error;
      await new Promise((resolve) => setTimeout(resolve, retryMs));
    }
  }
}

// Rooms `first` to `first + count - 1`, each of a host and five guests who joined by its invite,
// all from the room's address, every player as busy as the program lets a person be inside every
// budget (the bots' `busiestPlay`). What they see is counted between `start` and `stop`, as
// counters that add up over processes: the rooms' ticks and the time they took, every player's
// gaps between snapshots and inputs to the snapshot that applied them, and the players whose
// visit or connection ended.
export async function openHonestRooms(origin: string, first: number, count: number, addressOf: (room: number) => string | undefined) {
  let measuring = false;
  const gaps = createTimeHistogram("gap");
  const inputDelays = createTimeHistogram("inputDelay");
  const signIns = { count: 0, micros: 0 };
  const bots: Bot[] = [];
  const lost: string[] = [];
  // Each room's first and last tick seen while measuring, and when.
  const ticks = new Map<number, { first: number; firstAt: number; last: number; lastAt: number }>();

  async function player(room: number, nickname: string): Promise<Bot> {
    let lastAt: number | undefined;
    const onSnapshot = (snapshot: WorldSnapshot) => {
      const now = performance.now();
      if (measuring && lastAt !== undefined) gaps.add(now - lastAt);
      lastAt = now;
      if (!measuring || !nickname.startsWith("호스트")) return;
      const seen = ticks.get(room);
      if (seen === undefined) ticks.set(room, { first: snapshot.world.tick, firstAt: now, last: snapshot.world.tick, lastAt: now });
      else Object.assign(seen, { last: snapshot.world.tick, lastAt: now });
    };
    const startedAt = performance.now();
    const localAddress = addressOf(room);
    const bot = await startBot({
      origin,
      nickname,
      ...(localAddress === undefined ? {} : { localAddress }),
      onSnapshot,
      onInputDelay: (milliseconds) => {
        if (measuring) inputDelays.add(milliseconds);
      },
    });
    signIns.count += 1;
    signIns.micros += Math.round((performance.now() - startedAt) * 1000);
    bots.push(bot);
    void bot.ended.then((why) => {
      if (why !== "stopped") lost.push(why);
    });
    return bot;
  }

  // A player who enters, or is stopped again if it cannot.
  async function entering(room: number, nickname: string, enter: (bot: Bot) => Promise<unknown>): Promise<Bot> {
    const bot = await player(room, nickname);
    try {
      await enter(bot);
    } catch (error) {
      bot.stop();
      bots.splice(bots.indexOf(bot), 1);
      throw error;
    }
    bot.play(busiestPlay);
    return bot;
  }

  async function fill(room: number): Promise<void> {
    const host = await tryAgain(() => entering(room, `호스트 ${room}`, (bot) => bot.host(bounds)));
    const token = await tryAgain(() => host.createInvite());
    await Promise.all(
      Array.from({ length: playersPerRoom - 1 }, (_, guest) =>
        tryAgain(() => entering(room, `손님 ${room}-${guest + 1}`, (bot) => bot.join(token))),
      ),
    );
  }

  for (let room = first; room < first + count; room += roomsFillingAtOnce) {
    const rooms = Array.from({ length: Math.min(roomsFillingAtOnce, first + count - room) }, (_, index) => room + index);
    await Promise.all(rooms.map(fill));
  }

  let startedAt = 0;
  return {
    prepared: [`${count} rooms of ${playersPerRoom} playing; a player signed in in ${(signIns.micros / signIns.count / 1000).toFixed(0)} ms on average`],
    start(): void {
      measuring = true;
      startedAt = performance.now();
    },
    async stop() {
      measuring = false;
      const players = bots.length;
      const measuredMs = performance.now() - startedAt;
      for (const bot of bots) bot.stop();
      let roomTicks = 0;
      let roomMillis = 0;
      for (const seen of ticks.values()) {
        roomTicks += seen.last - seen.first;
        roomMillis += seen.lastAt - seen.firstAt;
      }
      return {
        closedByServer: lost.length,
        rooms: count,
        players,
        playerMillis: Math.round(players * measuredMs),
        roomTicks,
        roomMillis: Math.round(roomMillis),
        signIns: signIns.count,
        signInMicros: signIns.micros,
        ...gaps.counters(),
        ...inputDelays.counters(),
      };
    },
  };
}

// Rooms at the cap played honestly: each process its share of the rooms, each room from an
// address of its own, as six friends at one home would be.
export function honestRooms(rooms: number): AttackRole {
  return async ({ origin, part, parts }) => {
    const { first, count } = shareOf(rooms, part, parts);
    return openHonestRooms(origin, first, count, attackerAddress);
  };
}

const fixed = (value: number, digits = 0) => (Number.isFinite(value) ? value.toFixed(digits) : "-");

// What the players saw, from the counters of every process.
export function honestFigures(c: AttackCounters): string {
  const inputs = Object.entries(c)
    .filter(([key]) => key.startsWith("inputDelay@"))
    .reduce((sum, [, count]) => sum + count, 0);
  const perTick = (name: string, fraction: number) => fixed(histogramPercentile(c, name, fraction));
  return (
    `${c["rooms"]} rooms, ${c["players"]} players: the rooms ticked ${fixed((c["roomTicks"] ?? 0) / ((c["roomMillis"] ?? 0) / 1000), 1)} times a second;` +
    ` a player's gaps between snapshots p99 ${perTick("gap", 0.99)} ms, worst ${perTick("gap", 1)} ms;` +
    ` input to snapshot median ${perTick("inputDelay", 0.5)} ms, p99 ${perTick("inputDelay", 0.99)} ms,` +
    ` ${fixed(inputs / ((c["playerMillis"] ?? 0) / 1000), 1)} inputs applied a second a player;` +
    ` a player signed in in ${fixed((c["signInMicros"] ?? 0) / (c["signIns"] ?? 1) / 1000)} ms on average; ${c.closedByServer} players lost their room`
  );
}
