import { startBot } from "./bots/bot";

// Fills a friend's room with bot guests: tsx src/botMain.ts INVITE_LINK [COUNT]. Each bot says in
// a line when it has joined and why it stopped; the command ends once all of them have stopped.
const [link, countText] = process.argv.slice(2);
const count = Number(countText ?? "1");
if (link === undefined || !Number.isInteger(count) || count < 1) {
  process.stderr.write("usage: npm run bot -- INVITE_LINK [COUNT]\n");
  process.exit(2);
}
const url = new URL(link);
const token = url.pathname.replace(/^\/join\//, "");
const playing: Promise<void>[] = [];
for (let index = 0; index < count; index += 1) {
  const name = `봇 ${index + 1}`;
  try {
    const bot = await startBot({ origin: url.origin, nickname: name });
    await bot.join(token).catch((error: unknown) => {
      bot.stop();
      throw error;
    });
    bot.play();
    process.stdout.write(`${name} (${bot.deviceId}) joined\n`);
    playing.push(bot.ended.then((why) => void process.stdout.write(`${name} (${bot.deviceId}) left: ${why}\n`)));
  } catch (error) {
    process.stdout.write(`${name} did not join: ${error instanceof Error ? error.message : String(error)}\n`);
  }
}
await Promise.all(playing);
process.exit(0);
