#include "platform/gtk/host_script.hpp"

#include <nlohmann/json.hpp>

namespace pebblewick::gtk {

const char* const host_script = R"js((() => {
  "use strict";
  const channel = window.webkit.messageHandlers.pebblewick;
  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const handlersByEvent = new Map();
  let nextHandlerId = 1;

  const invoke = (command, args) =>
    post(stringify({ command, args: args ?? {} })).then((answer) => {
      const reply = parse(answer);
      if (Object.prototype.hasOwnProperty.call(reply, "ok")) return reply.ok;
      throw reply.err;
    });

  const drop = (event, id) => {
    const handlers = handlersByEvent.get(event);
    if (handlers === undefined) return;
    handlers.delete(id);
    if (handlers.size === 0) handlersByEvent.delete(event);
  };

  const listen = async (event, handler) => {
    const id = nextHandlerId++;
    if (!handlersByEvent.has(event)) handlersByEvent.set(event, new Map());
    handlersByEvent.get(event).set(id, handler);
    try {
      await invoke("plugin:event|listen", { event, handler: id });
    } catch (failure) {
      drop(event, id);
      throw failure;
    }
    return async () => {
      drop(event, id);
      await invoke("plugin:event|unlisten", { event, eventId: id });
    };
  };

  const deliver = (event, payload) => {
    const handlers = handlersByEvent.get(event);
    if (handlers === undefined) return;
    for (const handler of [...handlers.values()]) {
      try {
        handler(payload);
      } catch (failure) {
        console.error(failure);
      }
    }
  };

  Object.defineProperty(window, "__PEBBLEWICK_HOST__", {
    value: Object.freeze({ invoke, listen, deliver }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)js";

const char* const software_compositing_script =
    R"js(document.documentElement?.setAttribute("data-compositing", "software");)js";

std::string trace_script(double wall_clock_lead_ms) {
    return R"js(document.documentElement?.setAttribute("data-trace", ")js" +
           nlohmann::json(wall_clock_lead_ms).dump() + R"js(");)js";
}

const char* const deliver_function_body = "window.__PEBBLEWICK_HOST__.deliver(event, JSON.parse(payload));";

} // namespace pebblewick::gtk
