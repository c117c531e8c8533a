// A status line, or an alert for a failure; nothing without a text.
export function LobbyNotice({ text, alert = false }: { readonly text: string | undefined; readonly alert?: boolean }) {
  if (text === undefined) return null;
  return (
    <p className={alert ? "notice notice-error" : "notice"} role={alert ? "alert" : "status"}>
      {text}
    </p>
  );
}
