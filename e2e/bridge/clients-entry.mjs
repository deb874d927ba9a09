// The page-side clients as the front end ships them, gathered for the page
// tests (bundled by bundle.mjs and evaluated inside the served page).
export { invoke } from '../../frontend/core/bridge/invoke.ts';
export { Database } from '../../frontend/core/bridge/sql.ts';
export { Store } from '../../frontend/core/bridge/store.ts';
export { fetch } from '../../frontend/core/bridge/http.ts';
export { LocalDb } from '../../frontend/core/db/localDb.ts';
export { getDb } from '../../frontend/core/db/connection.ts';
