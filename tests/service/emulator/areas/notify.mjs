// The notify server: announcements posted into a group by the service's notify account, which
// signs in with its own name and password in the body (no bearer token).
export function register(app) {
  const s = () => {
    if (!app.state.notify) app.state.notify = { account: null, announcements: [] };
    return app.state.notify;
  };

  app.route('POST', '/AccountSystem/dunmar/sip_service/send_group_announce', (req) => {
    const body = req.json;
    const account = s().account;
    if (!body || typeof body !== 'object') return app.fail(400, { status: 0, message: 'bad body' });
    if (!account || body.user_name !== account.name || body.password !== account.password) {
      return app.fail(401, { status: 0, message: 'notify account refused' });
    }
    if (body.chatroom_id === undefined || typeof body.content !== 'string') {
      return app.ok({ status: 2, message: 'missing group or content' });
    }
    s().announcements.push(body);
    return app.ok({ status: 1 });
  });

  // {name, password}: the notify account the server accepts.
  app.control('notify.setAccount', ({ name, password }) => { s().account = { name, password }; return true; });
  app.control('notify.announcements', () => s().announcements);
}
