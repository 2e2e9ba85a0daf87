// Calls that only check what the client sends: each answers after the authorization check its
// name says, echoing what it read, so that tests of the request core see the service's verdict.
export function register(app) {
  app.route('POST', '/checks/token', (req) => app.ok({ status: 1, account: app.auth.token(req).name }));
  app.route('POST', '/checks/jwt', (req) => app.ok({ status: 1, account: app.auth.jwt(req).name }));
  app.route('POST', '/checks/signed', (req) => app.ok({ status: 1, userName: app.auth.signed(req) }));
  app.route('GET', '/checks/segment/:value', (req) => app.ok({ status: 1, value: req.params.value, query: req.query }));
  app.route('GET', '/checks/echo', (req) => app.ok({ status: 1, query: req.query }));
}
