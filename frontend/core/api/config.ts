// Addresses of the merchant service. The origin is a build setting shared with
// the shell's HTTP scope, so the two can never disagree.
export const SERVICE_ORIGIN: string = __SORV_SERVICE_ORIGIN__;
export const API_BASE_URL = `${SERVICE_ORIGIN}/api`;
export const IMAGE_BASE_URL = `${SERVICE_ORIGIN}/minio`;
export const IMAGE_BUCKET = 'cropvel-images';
export const UPDATE_BASE_URL = `${SERVICE_ORIGIN}/velta/app`;
// The public page of an order, which the printed documents' QR code opens.
export const ORDER_PAGE_BASE_URL = `${SERVICE_ORIGIN}/order`;
