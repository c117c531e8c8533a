import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { renderBanner, renderFace, renderIcons } from "./brand.mjs";
import { buildCharacterSheet } from "./characterSheets.mjs";
import { renderContactSheet } from "./contactSheet.mjs";
import { encodePng } from "./png.mjs";
import { buildEffectsSheet, buildPropsSheet } from "./sharedSheets.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const skins = ["mochi", "mint", "sunny", "coral", "lumi", "rusty", "byte", "berry"];

function write(path, bytes) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
}

function main(args) {
  const contactIndex = args.indexOf("--contact-sheet");
  const contactPath = contactIndex >= 0 ? args[contactIndex + 1] : undefined;
  if (contactIndex >= 0 && !contactPath) throw new Error("--contact-sheet needs an output path");

  const sheets = [
    ...skins.map((skin) => ({ key: skin, ...buildCharacterSheet(skin) })),
    { key: "effects", ...buildEffectsSheet() },
    { key: "props", ...buildPropsSheet() },
  ];
  if (contactPath) write(resolve(process.cwd(), contactPath), encodePng(renderContactSheet(sheets)));
  const problems = sheets.flatMap((sheet) => sheet.problems ?? []);
  if (problems.length > 0) throw new Error(`frames out of range:\n${problems.join("\n")}`);
  const atlases = {};
  for (const { key, buffer, atlas } of sheets) {
    write(resolve(repo, "assets", atlas.meta.image), encodePng(buffer));
    atlases[key] = atlas;
  }
  write(resolve(repo, "assets/atlases.json"), `${JSON.stringify(atlases, null, 2)}\n`);
  write(resolve(repo, "assets/public/brand/face.png"), encodePng(renderFace()));
  write(resolve(repo, "assets/public/brand/pebblewick-banner.png"), encodePng(renderBanner(skins)));
  for (const { size, image } of renderIcons()) {
    write(resolve(repo, `assets/icon/pebblewick-${size}.png`), encodePng(image));
  }
}

main(process.argv.slice(2));
