import { errorMessages } from "./serverErrorCode";

// A failure whose message is a whole Korean sentence meant for the user; any other failure is
// a fault of the page or a cancellation, and the user sees only that the request failed.
export class AppError extends Error {
  override readonly name = "AppError";
}

export function errorMessage(error: unknown): string {
  return error instanceof AppError ? error.message : errorMessages.INTERNAL_ERROR;
}
