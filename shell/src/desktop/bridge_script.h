// The page side of the command bridge, injected before the scripts of the
// application's own pages (top frame only). Every request carries the
// window's key, which only this script holds: a frame or page that did not
// get the script cannot post a request the shell accepts.
#pragma once

namespace desktop {

inline constexpr const char* kBridgeKeyPlaceholder = "__CORVANE_BRIDGE_KEY__";

inline constexpr const char* kBridgeScript = R"JS((function () {
  if (window.__CORVANE_IPC__ || !window.webkit || !window.webkit.messageHandlers ||
      !window.webkit.messageHandlers.corvane) {
    return;
  }
  var post = window.webkit.messageHandlers.corvane;
  var key = "__CORVANE_BRIDGE_KEY__";
  var listeners = new Map();
  var channels = new Map();
  var nextId = 1;

  function invoke(cmd, args) {
    if (args === undefined || args === null) args = {};
    if (typeof args !== "object" || Array.isArray(args)) {
      return Promise.reject("invalid args for command " + String(cmd) + ": expected an object");
    }
    var body;
    try {
      body = JSON.stringify({ cmd: String(cmd), args: args, key: key });
    } catch (e) {
      return Promise.reject("invalid args for command " + String(cmd) + ": " + e);
    }
    return post.postMessage(body).then(function (reply) {
      var settled = JSON.parse(reply);
      if (settled.ok) return settled.value;
      throw settled.error;
    });
  }

  function listen(event, handler) {
    var id = nextId++;
    listeners.set(id, { event: String(event), handler: handler });
    return id;
  }

  function unlisten(id) {
    listeners.delete(id);
  }

  function channel(onmessage) {
    var id = nextId++;
    channels.set(id, onmessage);
    return id;
  }

  function unchannel(id) {
    channels.delete(id);
  }

  function deliverEvent(event, payload) {
    listeners.forEach(function (entry) {
      if (entry.event !== event) return;
      try {
        entry.handler(payload);
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    });
  }

  function deliverChannel(id, message) {
    var onmessage = channels.get(id);
    if (onmessage) onmessage(message);
  }

  Object.defineProperty(window, "__CORVANE_IPC__", {
    value: Object.freeze({
      invoke: invoke,
      listen: listen,
      unlisten: unlisten,
      channel: channel,
      unchannel: unchannel,
      __event: deliverEvent,
      __channel: deliverChannel
    }),
    writable: false,
    configurable: false
  });
})();)JS";

}  // namespace desktop
