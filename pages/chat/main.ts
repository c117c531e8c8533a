import { startTrace } from "../scene/trace";
import { startChatPage } from "./chatPage";

startTrace("chat");

startChatPage(document).then(
  () => {
    // Marks that the page's own module ran under the content policy; start-up checks read it.
    document.documentElement.dataset["pageReady"] = "chat";
  },
  (failure: unknown) => console.error("채팅 입력창 시작 실패", failure),
);
