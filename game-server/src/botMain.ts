import { startBot } from "./bots/bot";

// Fills a friend's room with bot guests: tsx src/botMain.ts INVITE_LINK [COUNT]
const [link, countText] = process.argv.slice(2);
if (link === undefined) {
  process.stderr.write("usage: npm run bot -- INVITE_LINK [COUNT]\n");
  process.exit(2);
}
const url = new URL(link);
const token = url.pathname.replace(/^\/join\//, "");
const count = Number(countText ?? "1");
for (let index = 0; index < count; index += 1) {
  const bot = await startBot({ origin: url.origin, nickname: `봇 ${index + 1}` });
  await bot.join(token);
  bot.play();
  process.stdout.write(`bot ${bot.deviceId} joined\n`);
}
