import { bench, describe } from "vitest";
import { stepWorld } from "./stepWorld";
import { busiestInputs, busiestWorld } from "./testing/busiestWorld";

describe("stepWorld", () => {
  bench("6 players, 32 stones, 64 effects", () => {
    stepWorld(busiestWorld, busiestInputs);
  });
});
