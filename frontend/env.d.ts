/// <reference types="vite/client" />

// Set by the build from config/service.json or SORV_SERVICE_ORIGIN.
declare const __SORV_SERVICE_ORIGIN__: string;
