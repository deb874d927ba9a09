// What the product and inventory tests share: calls to the stand-in as the
// service, the picture fixture, and the pages' parts as a user finds them.

import { fileURLToPath } from 'node:url';

import { OWNER, navColumn } from './session.mjs';

export const PHOTO = fileURLToPath(new URL('../fixtures/product-photo.png', import.meta.url));

// The shop's records as the service holds them, read through the stand-in's API client.
export function shopService(standin) {
  let token;
  const call = (method, path, body) => standin.call(method, path, { token, body });
  return {
    /** Signs in as the account; answers the token. */
    async signIn(account = OWNER) {
      token = (await call('POST', '/auth/login', { email: account.email, password: account.password })).accessToken;
      return token;
    },
    products: async () => (await call('GET', '/products')).products,
    async product(name) {
      return (await this.products()).find((p) => p.name === name);
    },
    shop: () => call('GET', '/shops/my'),
    movements: async () => (await call('GET', '/stock-records')).records,
  };
}

export const toast = (page, type, text) => page.locator(`[data-toast-type="${type}"]`, { hasText: text });

// The product cards of the list page, in the order shown.
export const productCards = (page) => page.locator('[data-product-id]');

export async function openProductList(page) {
  await navColumn(page).entry('products').click();
  await page.getByRole('heading', { name: '商品管理' }).waitFor();
}

export const formField = (page, label) => page.getByLabel(label, { exact: true });

// Whether an <img> has loaded a real picture.
export const pictureLoaded = (image) => image.evaluate((img) => img.complete && img.naturalWidth > 0);
