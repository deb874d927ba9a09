// The component of every page key, which the page switch shows. It is the one
// place that names every feature's page; each page reads its parameters from
// `navParams` itself, and the entry it lights is declared with its key.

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
import type { PageId } from '../core/state/types';

// Keyed by every page key, so a key without a page (or a page without a key) does not compile.
export const PAGES: { readonly [K in PageId]: ComponentType } = {
  home: HomePage,
  products: ProductListPage,
  'product-detail': ProductDetailPage,
  'product-add': ProductAddPage,
  'product-edit': ProductEditPage,
  customers: CustomerListPage,
  'customer-detail': CustomerDetailPage,
  'customer-create': CustomerCreatePage,
  'customer-edit': CustomerEditPage,
  orders: OrderListPage,
  'order-detail': OrderDetailPage,
  'order-create': OrderFormPage,
  'order-edit': OrderFormPage,
  inventory: InventoryPage,
  'stock-alert': StockAlertPage,
  delivery: DeliveryPage,
  'delivery-task-list': DeliveryTaskListPage,
  'delivery-task-detail': DeliveryTaskDetailPage,
  'delivery-batch-detail': DeliveryBatchDetailPage,
  'profit-stats': ProfitStatsPage,
  'region-analysis': RegionAnalysisPage,
  staff: StaffPage,
  'shop-info': ShopInfoPage,
  'user-profile': UserProfilePage,
  settings: SettingsPage,
  feedback: FeedbackPage,
};

/** The page of a page key; undefined for a key the table does not hold. */
export function pageOf(key: string): ComponentType | undefined {
  return Object.prototype.hasOwnProperty.call(PAGES, key) ? PAGES[key as PageId] : undefined;
}
