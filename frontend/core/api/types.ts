// The business records that the whole front end passes around. Keys are
// snake_case; the service's own keys may ride along on the records that keep a
// copy of the service's object (Product, Order, Customer).

export type OrderStatus =
  'pending' | 'confirmed' | 'processing' | 'shipping' | 'delivered' | 'completed' | 'cancelled' | 'returned';

export const ORDER_STATUS_LABELS: Record<OrderStatus, string> = {
  pending: '待处理',
  confirmed: '已确认',
  processing: '处理中',
  shipping: '配送中',
  delivered: '已配送',
  completed: '已完成',
  cancelled: '已取消',
  returned: '已退货',
};

export type PaymentStatus = 'unpaid' | 'partial' | 'paid';

export const PAYMENT_STATUS_LABELS: Record<PaymentStatus, string> = {
  unpaid: '未付款',
  partial: '部分付款',
  paid: '已付款',
};

export type ProductCategory = 'PESTICIDE' | 'FERTILIZER' | 'SEED' | 'TOOL' | 'FEED' | 'OTHER';
export const PRODUCT_CATEGORIES: ProductCategory[] = [
  'PESTICIDE',
  'FERTILIZER',
  'SEED',
  'TOOL',
  'FEED',
  'OTHER',
];

export type StockOperationType = 'INCREMENT' | 'DECREMENT' | 'ADJUSTMENT' | 'INVENTORY';
export type StaffRole = 'owner' | 'admin' | 'staff' | 'delivery';
export type DeliveryTaskStatus = 'draft' | 'pending' | 'in_progress' | 'completed' | 'failed';

/** A JSON object as the service sends it. */
export type ServiceObject = Record<string, unknown>;

export interface User {
  id: string;
  email?: string;
  phone: string;
  name: string;
  real_name?: string;
  business_name?: string;
  position?: string;
  avatar_url?: string;
  shop_id?: string;
  role?: string;
  created_at: string;
}

export interface Product {
  id: string;
  shop_id: string;
  name: string;
  spec: string | null;
  unit?: string;
  weight?: number | null;
  cost_price: number | null;
  sell_price: number | null;
  stock: number | null;
  stock_alert: number | null;
  category?: ProductCategory | string;
  // The cache gives null for an empty column; the service may leave the key out.
  brand?: string | null;
  barcode?: string | null;
  image_url: string | null;
  description?: string | null;
  is_active: boolean;
  pending_sync?: boolean;
  created_at: string;
  updated_at: string;
  [serviceKey: string]: unknown;
}

export interface OrderItem {
  id: string;
  order_id: string;
  product_id: string;
  product_name: string;
  spec?: string;
  unit?: string;
  quantity: number;
  unit_price: number;
  cost_price?: number;
  subtotal: number;
  image_url?: string;
}

export interface Order {
  id: string;
  shop_id: string;
  customer_id: string;
  customer_name: string;
  status: OrderStatus;
  payment_status: PaymentStatus;
  total_amount: number;
  paid_amount: number;
  discount: number;
  notes: string;
  delivery_address: string;
  /** "YYYY-MM-DD" as the service keeps it; null once cleared. */
  delivery_date?: string | null;
  /** The order details document: JSON text, or an object as the service sent it. */
  details: string | ServiceObject | null;
  order_number?: string;
  orderNumber?: string;
  delivery_notes?: string;
  deliveryNotes?: string;
  items?: OrderItem[];
  pending_sync?: boolean;
  created_at: string;
  updated_at: string;
  [serviceKey: string]: unknown;
}

export interface Customer {
  id: string;
  shop_id: string;
  name: string;
  phone?: string;
  address?: string;
  region?: string;
  avatar_url?: string;
  notes?: string;
  tags?: string[];
  type?: string;
  balance?: number;
  total_orders?: number;
  total_amount?: number;
  pending_sync?: boolean;
  shop_name?: string;
  shopName?: string;
  shop_address?: string;
  shopAddress?: string;
  created_at: string;
  updated_at: string;
  [serviceKey: string]: unknown;
}

export interface DeliveryTask {
  id: string;
  task_number: string;
  shop_id: string;
  /** JSON text of a list of order ids. */
  order_ids: string;
  batch_ids?: unknown;
  driver_id?: string;
  driver_name?: string;
  driver_phone?: string;
  scheduled_date?: string;
  scheduled_time?: string;
  priority: string;
  status: DeliveryTaskStatus | string;
  notes?: string;
  batch_items?: unknown;
  proofs?: unknown;
  created_at: number;
  updated_at: number;
  completed_at?: number;
  user_id: string;
}

export interface StockRecord {
  id: string;
  product_id: string;
  product_name: string;
  operation_type: StockOperationType | string;
  quantity: number;
  before_quantity: number;
  after_quantity: number;
  unit: string;
  unit_price?: number;
  total_amount?: number;
  operated_by: string;
  reason: string;
  batch_number: string;
  supplier_name: string;
  note: string;
  voucher_images: string[];
  /** As the service sent it: milliseconds, seconds or text. */
  timestamp: number | string;
  shop_id: string;
}

export interface ShopInfo {
  id: unknown;
  name: string;
  address: string;
  phone: string;
  description: string;
  invite_code: string;
  province: string;
  city: string;
  county: string;
}

export interface StaffMember {
  id: string;
  name: string;
  phone: string;
  role: StaffRole | string;
  status: string;
}

/** The sign-in and registration answer, with the token picked out. */
export interface AuthAnswer extends ServiceObject {
  token: string;
  refresh_token?: string;
}

export interface UploadedImage {
  url: string;
  path: string;
}

/** Input of createProduct and updateProduct: Product-shaped, camelCase accepted on create. */
export type ProductInput = Partial<Product> & {
  price?: number;
  imageUrl?: string | null;
  specification?: string | null;
  productCode?: string | null;
  costPrice?: number | null;
};
