// Every page of the application, declared once: the component the page switch
// shows, the navigation entry lit while it is shown, and the page parameters
// it reads. The page switch and the navigation column read this table; it is
// the one place that names every feature's page.

import type { ComponentType } from 'react';
import { FeedbackPage } from '../account/FeedbackPage';
import { SettingsPage } from '../account/SettingsPage';
import { ShopInfoPage } from '../account/ShopInfoPage';
import { StaffPage } from '../account/StaffPage';
import { UserProfilePage } from '../account/UserProfilePage';
import { HomePage } from '../analysis/HomePage';
import { ProfitStatsPage } from '../analysis/ProfitStatsPage';
import { RegionAnalysisPage } from '../analysis/RegionAnalysisPage';
import { CustomerCreatePage } from '../customers/CustomerCreatePage';
import { CustomerDetailPage } from '../customers/CustomerDetailPage';
import { CustomerEditPage } from '../customers/CustomerEditPage';
import { CustomerListPage } from '../customers/CustomerListPage';
import { DeliveryBatchDetailPage } from '../delivery/DeliveryBatchDetailPage';
import { DeliveryPage } from '../delivery/DeliveryPage';
import { DeliveryTaskDetailPage } from '../delivery/DeliveryTaskDetailPage';
import { DeliveryTaskListPage } from '../delivery/DeliveryTaskListPage';
import { OrderDetailPage } from '../orders/OrderDetailPage';
import { OrderFormPage } from '../orders/OrderFormPage';
import { OrderListPage } from '../orders/OrderListPage';
import { InventoryPage } from '../products/InventoryPage';
import { ProductAddPage } from '../products/ProductAddPage';
import { ProductDetailPage } from '../products/ProductDetailPage';
import { ProductEditPage } from '../products/ProductEditPage';
import { ProductListPage } from '../products/ProductListPage';
import { StockAlertPage } from '../products/StockAlertPage';
import type { NavParams, PageId } from '../core/state/types';

export interface PageDeclaration {
  /** Created without properties; it reads its parameters from `navParams` itself. */
  component: ComponentType;
  /** The navigation entry lit on this page: its own, its family's, or none. */
  navEntry: PageId | null;
  /** The page parameters it reads. */
  params: readonly (keyof NavParams)[];
}

const page = (component: ComponentType, navEntry: PageId | null, params: readonly (keyof NavParams)[] = []) =>
  ({ component, navEntry, params }) satisfies PageDeclaration;

// Keyed by every page key, so a key without a declaration (or a declaration without a key) does not compile.
export const PAGES: { readonly [K in PageId]: PageDeclaration } = {
  home: page(HomePage, 'home'),
  products: page(ProductListPage, 'products'),
  'product-detail': page(ProductDetailPage, 'products', ['id']),
  'product-add': page(ProductAddPage, 'products'),
  'product-edit': page(ProductEditPage, 'products', ['id']),
  customers: page(CustomerListPage, 'customers'),
  'customer-detail': page(CustomerDetailPage, 'customers', ['id']),
  'customer-create': page(CustomerCreatePage, 'customers', ['returnTo']),
  'customer-edit': page(CustomerEditPage, null, ['id']),
  orders: page(OrderListPage, 'orders'),
  'order-detail': page(OrderDetailPage, 'orders', ['id']),
  'order-create': page(OrderFormPage, 'orders', ['customerId', 'mode', 'id']),
  'order-edit': page(OrderFormPage, 'orders', ['id', 'mode']),
  inventory: page(InventoryPage, 'inventory'),
  'stock-alert': page(StockAlertPage, 'inventory'),
  delivery: page(DeliveryPage, 'delivery'),
  'delivery-task-list': page(DeliveryTaskListPage, 'delivery'),
  'delivery-task-detail': page(DeliveryTaskDetailPage, 'delivery', ['id']),
  'delivery-batch-detail': page(DeliveryBatchDetailPage, null, ['batchId', 'orderId']),
  'profit-stats': page(ProfitStatsPage, 'profit-stats'),
  'region-analysis': page(RegionAnalysisPage, 'region-analysis'),
  staff: page(StaffPage, null),
  'shop-info': page(ShopInfoPage, null),
  'user-profile': page(UserProfilePage, null),
  settings: page(SettingsPage, 'settings'),
  feedback: page(FeedbackPage, null),
};

/** The declaration of a page key; undefined for a key the table does not hold. */
export function pageOf(key: string): PageDeclaration | undefined {
  return Object.prototype.hasOwnProperty.call(PAGES, key) ? PAGES[key as PageId] : undefined;
}
