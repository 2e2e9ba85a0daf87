// Routes of the area modules: "GET /message/get_message/:account/sequence_id/:seq" or a RegExp.

function compile(pattern) {
  if (pattern instanceof RegExp) return (path) => {
    const m = pattern.exec(path);
    return m ? { ...(m.groups || {}), _match: m } : null;
  };
  const parts = pattern.split('/');
  return (rawPath) => {
    const segments = rawPath.split('/');
    if (segments.length !== parts.length) return null;
    const params = {};
    for (let i = 0; i < parts.length; i++) {
      if (parts[i].startsWith(':')) {
        try { params[parts[i].slice(1)] = decodeURIComponent(segments[i]); } catch { return null; }
      } else if (parts[i] !== segments[i]) {
        return null;
      }
    }
    return params;
  };
}

export class Router {
  constructor() { this.routes = []; }

  add(method, pattern, handler) {
    this.routes.push({ method: method.toUpperCase(), match: compile(pattern), handler, pattern: String(pattern) });
  }

  find(method, rawPath) {
    let pathMatched = false;
    for (const route of this.routes) {
      const params = route.match(rawPath);
      if (!params) continue;
      pathMatched = true;
      if (route.method === method) return { route, params };
    }
    return { pathMatched };
  }
}
