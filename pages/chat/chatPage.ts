import { closeChatEditor, onChatOpened, updateChatDraft } from "../host/chat";
import { createChatEditor } from "./chatEditor";

export const CONNECTION_LOST_TEXT = "채팅 연결이 끊겼어요. 닫고 다시 시도해 주세요.";
const FADED_CLASS = "opacity-60";

// Wires the editor to the chat page's elements and the host; resolves once the page listens for
// "chat-opened" and has been reset for the first chat.
export async function startChatPage(document: Document): Promise<void> {
  const message = document.querySelector<HTMLInputElement>("#message");
  const previousLine = document.querySelector<HTMLElement>("#previous");
  const status = document.querySelector<HTMLElement>("#status");
  const form = message?.form;
  if (message === null || previousLine === null || status === null || form === null || form === undefined) {
    throw new Error("Missing chat editor");
  }
  // The help text keeps its line break as a newline, which the paragraph's pre-line shows.
  const helpText = status.textContent;
  let closed = false;

  const editor = createChatEditor({
    publish(current, previous) {
      previousLine.textContent = previous;
      updateChatDraft(current, previous).catch(() => {
        if (!closed) status.textContent = CONNECTION_LOST_TEXT;
      });
    },
    close() {
      if (closed) return;
      closed = true;
      message.value = "";
      previousLine.textContent = "";
      closeChatEditor().catch(() => undefined);
    },
    fade(on) {
      document.body.classList.toggle(FADED_CLASS, on);
    },
  });

  message.addEventListener("input", () => editor.input(message.value));
  message.addEventListener("compositionstart", () => editor.composition(true));
  message.addEventListener("compositionend", () => {
    editor.composition(false);
    editor.input(message.value);
  });
  message.addEventListener("keydown", (event) => {
    // Key code 229 is the key that commits or feeds an input method's composition.
    if (editor.key(event.key, event.isComposing || event.keyCode === 229)) {
      event.preventDefault();
      message.value = "";
    }
  });
  form.addEventListener("submit", (event) => event.preventDefault());
  // The editor is one line in a small window: the web view's menu (reload, inspect) has no
  // place in it.
  document.addEventListener("contextmenu", (event) => event.preventDefault());
  document.defaultView?.addEventListener("blur", () => editor.close());

  const reset = () => {
    closed = false;
    editor.open();
    message.value = "";
    previousLine.textContent = "";
    status.textContent = helpText;
    message.focus();
  };
  await onChatOpened(reset);
  reset();
}
