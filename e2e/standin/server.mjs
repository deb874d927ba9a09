#!/usr/bin/env node
// Runs the stand-in of the merchant service:
//   node e2e/standin/server.mjs [--port 8787] [--host localhost]
// The first stdout line is "standin listening on <origin>".
//
// Test controls, on paths the application never calls (browser requests refused):
//   POST /__test/hold {paths: ["/products", "POST /customers", ...]}   hold those answers
//   POST /__test/release {paths?}                    let them go (all when none given)
//   GET  /__test/held                                how many requests wait per path
//   POST /__test/answer {route: "POST /auth/login", status, body}   answer that route so instead
//   POST /__test/revoke-tokens                       every issued token stops working
//   POST /__test/reset                               back to the sample shop
//   POST /__test/seed {products, customers, orders}  replace the owner's lists with bulk data
//   GET  /__test/requests, POST /__test/requests/clear   the request log
//   GET  /__test/refusals, POST /__test/refusals/take    requests refused for a body outside the contract
//   POST /__test/forms {keys, lists, numbers, optional, details, errors, noContent}   how answers are worded
//   GET  /__test/records/<kind>[?email=]              a shop's records as held, in no answer form
//   POST /__test/update {version}                    version named by the update manifest

import { parseArgs } from 'node:util';

import { createStandin } from './app.mjs';
import { SAMPLE_OTHER, SAMPLE_OWNER } from './sample.mjs';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '8787' },
    host: { type: 'string', default: 'localhost' },
    'update-version': { type: 'string', default: '1.4.3' },
  },
});

const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`standin: invalid port "${values.port}"`);
  process.exit(2);
}
if (!['localhost', '127.0.0.1', '::1'].includes(values.host)) {
  console.error('standin: only loopback hosts are allowed (localhost, 127.0.0.1, ::1)');
  process.exit(2);
}

const standin = createStandin({ host: values.host, port, updateVersion: values['update-version'] });
try {
  const origin = await standin.listen();
  console.log(`standin listening on ${origin}`);
  console.log(`sample accounts: ${SAMPLE_OWNER.email} / ${SAMPLE_OWNER.password}, ` +
    `${SAMPLE_OTHER.email} / ${SAMPLE_OTHER.password}`);
} catch (error) {
  const reason = error.code === 'EADDRINUSE' ? `port ${port} is already in use` : error.message;
  console.error(`standin: cannot listen on ${values.host}:${port}: ${reason}`);
  process.exit(1);
}

const stop = () => {
  standin.close().finally(() => process.exit(0));
};
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
