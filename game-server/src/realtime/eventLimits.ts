// Per connection and event: a burst and a steady rate per second. The client sends at most one
// message of a continuous kind per 50 ms tick, so the steady rates leave room above that.
export const eventLimits: Readonly<Record<string, { burst: number; perSecond: number }>> = {
  "room:host": { burst: 10, perSecond: 2 },
  "visit:join": { burst: 10, perSecond: 2 },
  "visit:resume": { burst: 10, perSecond: 2 },
  "visit:leave": { burst: 10, perSecond: 2 },
  "player:input": { burst: 40, perSecond: 30 },
  "player:action": { burst: 10, perSecond: 10 },
  "player:mode": { burst: 20, perSecond: 10 },
  "player:position": { burst: 40, perSecond: 30 },
  "player:chat": { burst: 40, perSecond: 30 },
  "player:profile": { burst: 10, perSecond: 2 },
  "room:focus": { burst: 10, perSecond: 5 },
  "visit:kick": { burst: 10, perSecond: 5 },
  "visit:clear": { burst: 10, perSecond: 5 },
};
