export { stepWorld } from "../stepWorld";
export { busiestInputs, busiestWorld } from "./busiestWorld";
