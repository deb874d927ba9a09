// The front end's only client of the merchant service. One instance,
// `apiClient`, is shared by every page; it holds nothing but the token and the
// signed-in user's shop.
import { asObject, firstId, firstNonEmpty, isRecord, listOf } from './fields';
import {
  normalizeCustomer,
  normalizeOrder,
  normalizeOrderItem,
  normalizeProduct,
  normalizeUser,
} from './normalize';
import {
  normalizeShopInfo,
  normalizeStaffMember,
  normalizeStockRecord,
  normalizeTask,
} from './normalizeExtras';
import { buildCreateProductBody, buildUpdateProductBody } from './productBody';
import { requestJson, type JsonInit, type TokenHolder } from './request';
import type {
  AuthAnswer,
  Customer,
  DeliveryTask,
  Order,
  Product,
  ProductInput,
  ServiceObject,
  ShopInfo,
  StaffMember,
  StockRecord,
  UploadedImage,
  User,
} from './types';
import { uploadImage, uploadProductImage } from './uploads';

export { getImageUrl } from './images';

/** What the feedback reports as the client's platform. */
export const FEEDBACK_PLATFORM = 'Linux';

const json = (method: string, body?: unknown): JsonInit =>
  body === undefined ? { method } : { method, body: JSON.stringify(body) };

// An answer that is no object (null, a list, a text) holds no token and no shop.
function withToken(answer: unknown): AuthAnswer {
  const fields = asObject(answer);
  return { ...fields, token: firstNonEmpty(fields, 'accessToken', 'token') as string };
}

function shopIdOf(shop: unknown): string | undefined {
  return firstId(asObject(shop), 'id', 'shopId') || undefined;
}

export class ApiClient implements TokenHolder {
  token: string | null = null;
  _shopId: string | null = null;
  _shopPromise: Promise<ServiceObject> | null = null;
  private expiryListeners = new Set<() => void>();

  request<T = unknown>(path: string, init: JsonInit = {}): Promise<T> {
    return requestJson<T>(this, path, init);
  }

  setToken(token: string): void {
    this.token = token;
  }

  clearToken(): void {
    this.token = null;
    this._shopId = null;
    this._shopPromise = null;
  }

  /** Calls `listener` when the service refuses the token; gives the function that stops it. */
  onTokenExpired(listener: () => void): () => void {
    this.expiryListeners.add(listener);
    return () => {
      this.expiryListeners.delete(listener);
    };
  }

  tokenExpired(): void {
    for (const listener of [...this.expiryListeners]) listener();
  }

  /** The one shop lookup shared by every caller until it fails or the shop changes. */
  getMyShop(): Promise<ServiceObject> {
    if (this._shopPromise) return this._shopPromise;
    const lookup = this.request<ServiceObject>('/shops/my').then(
      (shop) => {
        // A sign-out during the lookup must not leave the old user's shop behind.
        if (this._shopPromise === lookup) this._shopId = shopIdOf(shop) ?? null;
        return shop;
      },
      (error: unknown) => {
        if (this._shopPromise === lookup) this._shopPromise = null;
        throw error;
      },
    );
    this._shopPromise = lookup;
    return lookup;
  }

  async ensureShopId(): Promise<string | undefined> {
    if (this._shopId) return this._shopId;
    return shopIdOf(await this.getMyShop());
  }

  // Sign-in ---------------------------------------------------------------

  async login(email: string, password: string): Promise<AuthAnswer> {
    return withToken(await this.request('/auth/login', json('POST', { email: email.trim(), password })));
  }

  async register(
    email: string,
    password: string,
    displayName: string,
    businessName?: string,
    phone?: string,
  ): Promise<AuthAnswer> {
    const body = {
      email: email.trim(),
      password,
      displayName,
      businessName: businessName || undefined,
      phone: phone || undefined,
    };
    return withToken(await this.request('/auth/register', json('POST', body)));
  }

  async logout(): Promise<void> {
    try {
      await this.request('/auth/logout', json('POST'));
    } catch {
      // Signing out goes ahead locally whatever the service says.
    }
  }

  async getCurrentUser(): Promise<User> {
    return normalizeUser(await this.request('/auth/me'));
  }

  async updateProfile(user: Partial<User>): Promise<User> {
    const body = {
      displayName: user.name,
      realName: user.real_name,
      businessName: user.business_name,
      phone: user.phone,
      position: user.position,
      avatarUrl: user.avatar_url,
    };
    return normalizeUser(await this.request('/auth/profile', json('PUT', body)));
  }

  // Products --------------------------------------------------------------

  async getProducts(): Promise<Product[]> {
    return listOf(await this.request('/products'), 'products').map(normalizeProduct);
  }

  async getProduct(id: string): Promise<Product> {
    return normalizeProduct(await this.request(`/products/${id}`));
  }

  async createProduct(product: ProductInput): Promise<Product> {
    const shopId = await this.ensureShopId().catch(() => undefined);
    const body = buildCreateProductBody(product, shopId ?? null);
    return normalizeProduct(await this.request('/products', json('POST', body)));
  }

  async updateProduct(id: string, product: ProductInput): Promise<Product> {
    return normalizeProduct(
      await this.request(`/products/${id}`, json('PUT', buildUpdateProductBody(id, product))),
    );
  }

  deleteProduct(id: string): Promise<unknown> {
    return this.request(`/products/${id}`, json('DELETE'));
  }

  // Customers -------------------------------------------------------------

  async getCustomers(): Promise<Customer[]> {
    return listOf(await this.request('/customers'), 'customers').map(normalizeCustomer);
  }

  async getCustomer(id: string): Promise<Customer> {
    return normalizeCustomer(await this.request(`/customers/${id}`));
  }

  createCustomer<T = Customer>(body: object): Promise<T> {
    return this.request<T>('/customers', json('POST', body));
  }

  updateCustomer<T = Customer>(id: string, body: object): Promise<T> {
    return this.request<T>(`/customers/${id}`, json('PUT', body));
  }

  deleteCustomer(id: string): Promise<unknown> {
    return this.request(`/customers/${id}`, json('DELETE'));
  }

  // Orders ----------------------------------------------------------------

  async getOrders(): Promise<Order[]> {
    return listOf(await this.request('/orders'), 'orders').map(normalizeOrder);
  }

  async getOrder(id: string): Promise<Order> {
    const answer = asObject(await this.request(`/orders/${id}`));
    const items: unknown[] = [answer.items, answer.orderItems].find(Array.isArray) ?? [];
    return { ...normalizeOrder(answer), items: items.filter(isRecord).map(normalizeOrderItem) };
  }

  createOrder<T = ServiceObject>(body: object): Promise<T> {
    return this.request<T>('/orders', json('POST', body));
  }

  updateOrder<T = ServiceObject>(id: string, body: object): Promise<T> {
    return this.request<T>(`/orders/${id}`, json('PUT', body));
  }

  deleteOrder(id: string): Promise<unknown> {
    return this.request(`/orders/${id}`, json('DELETE'));
  }

  // Delivery tasks --------------------------------------------------------

  async getDeliveryTasks(): Promise<DeliveryTask[]> {
    return listOf(await this.request('/tasks'), 'tasks').map(normalizeTask);
  }

  async getDeliveryTask(id: string): Promise<DeliveryTask> {
    return normalizeTask(await this.request(`/tasks/${id}`));
  }

  async updateDeliveryTask(id: string, changes: object): Promise<DeliveryTask> {
    return normalizeTask(await this.request(`/tasks/${id}`, json('PATCH', changes)));
  }

  // Shop and staff --------------------------------------------------------

  async getShopInfo(): Promise<ShopInfo> {
    return normalizeShopInfo(await this.getMyShop());
  }

  async updateShopInfo(shop: Partial<ShopInfo>): Promise<unknown> {
    const shopId = await this.ensureShopId();
    const { name, address, phone, province, city, county, description } = shop;
    // The shop page edits the description too; leaving it out would drop the edit.
    const body = { name, address, phone, province, city, county, description };
    const answer = await this.request(`/shops/${shopId}`, json('PUT', body));
    this._shopPromise = null;
    return answer;
  }

  async getStaff(): Promise<StaffMember[]> {
    const shopId = await this.ensureShopId();
    return listOf(await this.request(`/shops/${shopId}/members`), 'members').map(normalizeStaffMember);
  }

  removeStaff(memberId: string): Promise<unknown> {
    return this.request(`/shops/members/${memberId}`, json('DELETE'));
  }

  updateStaffRole(memberId: string, role: string): Promise<unknown> {
    return this.request(`/shops/members/${memberId}`, json('PATCH', { role }));
  }

  // Stock, feedback, recognition and uploads -----------------------------

  async getStockRecords(shopId?: string): Promise<StockRecord[]> {
    const path = shopId ? `/stock-records?shopId=${shopId}` : '/stock-records';
    return listOf(await this.request(path), 'records', 'stockRecords').map(normalizeStockRecord);
  }

  submitFeedback(content: string, images?: string[], category = 'suggestion'): Promise<unknown> {
    return this.request(
      '/feedback',
      json('POST', { category, content, images, platform: FEEDBACK_PLATFORM }),
    );
  }

  recognizeProductByImage<T = ServiceObject>(image: string): Promise<T> {
    return this.request<T>('/ai/recognize-product', json('POST', { image }));
  }

  uploadProductImage(productId: string, file: File): Promise<string> {
    return uploadProductImage(this, productId, file);
  }

  uploadImage(base64: string, fileName: string): Promise<UploadedImage> {
    return uploadImage(this, base64, fileName);
  }
}

export const apiClient = new ApiClient();
