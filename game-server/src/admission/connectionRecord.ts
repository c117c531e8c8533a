import type { Socket } from "node:net";
import type { Admission } from "../limits/openConnections";
import { clientAddress } from "../limits/clientAddress";

// Why a connection was let in only until its handshake shows who it is: past a realtime limit,
// from an address shut out, or past the share of the connections not yet signed in (its address's,
// or all of them together), or from an address that owes handshakes. A connection let in for the
// last may still be counted in at its sign-in, as any other would have been at its upgrade.
export type Provision = Exclude<Admission, "admitted"> | "shut out" | "before sign-in";

// Where a connection stands in its life, in the order it goes through them:
// - plain: counted as a plain HTTP connection; from an address shut out, only a realtime upgrade
//   may follow, and only a member coming back gets past its handshake;
// - upgrading: its realtime upgrade counted against the realtime limits, its handshake to come;
// - provisional: its upgrade past those limits, or from an address shut out, still counted as
//   plain, let in until its handshake shows whether it comes back to a visit the server keeps;
// - signed in: a device's realtime connection, which may hold a visit;
// - closing: told to close, its answers still going out: it holds no visit and enters none;
// - closed: its TCP connection gone, or ended at once.
export type Stage = "plain" | "upgrading" | "provisional" | "signed in" | "closing" | "closed";

// What the realtime layer does with a signed-in connection's socket.
export type SocketActions = {
  // Ends the connection at once, and says why.
  end: (why: string) => void;
  // Closes the connection once what it has been answered has gone out, and says why.
  close: (why: string) => void;
  emit: (event: string, payload: unknown) => void;
  enterChannel: (channel: string) => void;
  exitChannel: (channel: string) => void;
};

// Who a connection signed in as, and what it was let in for. `pastLimits`: past its address's or
// the server's limits, for the device's visit alone. `comebackOnly`: with a token that lapsed while
// its device kept a visit, to come back to that visit and act in it alone.
export type SignedIn = { deviceId: string; pastLimits: boolean; comebackOnly: boolean };

// Everything the server knows of one connection, from its TCP connection to its close. The
// admission makes one for each connection as it arrives and moves it from stage to stage; once
// signed in, it is the peer the rooms attach its device's visit to.
export function createConnectionRecord(tcp: Socket, membersOnly: boolean) {
  const address = clientAddress(tcp);
  let stage: Stage = "plain";
  let provision: Provision | undefined;
  let device: SignedIn | undefined;
  let actions: SocketActions | undefined;
  tcp.once("close", () => (stage = "closed"));

  function signedIn(): SocketActions {
    if (actions === undefined) throw new Error("A connection is used as a device's before it has signed in.");
    return actions;
  }

  return {
    tcp,
    // As its budgets are counted; taken now, as a closed socket no longer tells it.
    address,
    stage: (): Stage => stage,
    // From an address shut out when it arrived: only a member coming back gets in on it.
    membersOnly,
    // Why it is provisional, if it is.
    provision: (): Provision | undefined => (stage === "provisional" ? provision : undefined),
    device: (): SignedIn | undefined => device,
    upgrading(): void {
      stage = "upgrading";
    },
    provisional(why: Provision): void {
      stage = "provisional";
      provision = why;
    },
    signIn(as: SignedIn, socket: SocketActions): void {
      if (stage === "closed") return;
      stage = "signed in";
      device = as;
      actions = socket;
    },
    // Whether a visit may be attached to it.
    open: (): boolean => stage === "signed in",
    // Why it may not enter a visit of its own, if it may not: one let in to come back enters no
    // other visit, and one let in past the limits came for its device's visit alone, where a
    // newcomer would not have been let in.
    refusedEntry: (): "UNAUTHORIZED" | "RATE_LIMITED" | undefined =>
      device?.comebackOnly === true ? "UNAUTHORIZED" : device?.pastLimits === false ? undefined : "RATE_LIMITED",
    emit: (event: string, payload: unknown): void => signedIn().emit(event, payload),
    enterChannel: (channel: string): void => signedIn().enterChannel(channel),
    exitChannel: (channel: string): void => signedIn().exitChannel(channel),
    end(why: string): void {
      if (stage === "closed") return;
      stage = "closed";
      signedIn().end(why);
    },
    // Once its answers are out; a connection told so already is not told again.
    close(why: string): void {
      if (stage !== "signed in") return;
      stage = "closing";
      signedIn().close(why);
    },
  };
}

export type ConnectionRecord = ReturnType<typeof createConnectionRecord>;
