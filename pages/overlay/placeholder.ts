import "./placeholder.css";

// Marks that the page's own module ran under the content policy; start-up checks read it.
document.documentElement.dataset["pageReady"] = "overlay";
