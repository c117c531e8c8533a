import { z } from "zod";

export const skinIds = ["mochi", "mint", "sunny", "coral", "lumi", "rusty", "byte", "berry"] as const;

export const skinIdSchema = z.enum(skinIds);

export type SkinId = z.infer<typeof skinIdSchema>;

export const defaultSkinId: SkinId = "mochi";
