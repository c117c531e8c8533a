import { checkServerOrigin } from "./checkServerOrigin";

// Checked when the module loads, so a page built with a bad origin stops before any room code
// runs instead of sending requests to a wrong address.
export const serverOrigin = checkServerOrigin(__SERVER_ORIGIN__);
