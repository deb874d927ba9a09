import { useEffect, useMemo } from 'react';
import dayjs from 'dayjs';
import clsx from 'clsx';
import { ChevronRight, Package, RefreshCw, ShoppingCart, TriangleAlert, Users, Wallet } from 'lucide-react';
import { useAuth } from '../core/auth/AuthContext';
import { useAppStore } from '../core/state/appStore';
import { useAwaitingList } from '../core/state/selectors';
import { PageHeader } from '../core/ui/PageHeader';
import { Spinner } from '../core/ui/Spinner';
import { formatSyncTime } from '../core/nav/SyncButton';
import { greeting, homeFigures } from './homeFigures';
import { formatWholeMoney } from '../core/format/money';
import { newestFirst } from '../core/format/orders';
import { QuickEntries } from './QuickEntries';
import { RecentOrders } from './RecentOrders';
import { StatTile } from './StatTile';

const WEEKDAYS = ['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'];
const RECENT_COUNT = 5;

export function HomePage() {
  const { user } = useAuth();
  const products = useAppStore((s) => s.products);
  const customers = useAppStore((s) => s.customers);
  const orders = useAppStore((s) => s.orders);
  const loading = useAppStore((s) => s.loading);
  const syncStatus = useAppStore((s) => s.syncStatus);
  const syncFromServer = useAppStore((s) => s.syncFromServer);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const awaitingOrders = useAwaitingList(orders);

  // Every showing of the home page refreshes the lists, beside the root's own trigger.
  useEffect(() => {
    const { loadFromLocal, syncFromServer: pull } = useAppStore.getState();
    void loadFromLocal().then(() => pull());
  }, []);

  const figures = useMemo(() => homeFigures(products, customers.length, orders), [products, customers, orders]);
  const recent = useMemo(() => newestFirst(orders).slice(0, RECENT_COUNT), [orders]);
  const now = dayjs();

  const syncText = syncStatus.is_syncing
    ? '正在同步...'
    : syncStatus.last_synced_at
      ? `上次同步 ${formatSyncTime(syncStatus.last_synced_at)}`
      : '尚未同步';

  return (
    <div className="page-container">
      <PageHeader
        title={`${greeting(now.hour())}，${user?.name || '商户'}`}
        subtitle="DASHBOARD OVERVIEW"
        actions={
          <>
            <span className="hidden text-right text-xs font-medium leading-relaxed text-slate-500 dark:text-slate-400 md:block">
              {now.format('YYYY年MM月DD日')} {WEEKDAYS[now.day()]}
              <br />
              {syncText}
            </span>
            <button
              type="button"
              className="btn-secondary px-4"
              onClick={() => void syncFromServer()}
              disabled={syncStatus.is_syncing}
              title="同步数据"
            >
              <RefreshCw size={16} className={clsx(syncStatus.is_syncing && 'animate-spin')} />
              刷新
            </button>
          </>
        }
      />

      {loading ? (
        <div className="py-24">
          <Spinner message="加载数据中..." />
        </div>
      ) : (
        <div className="flex flex-col gap-5">
          {figures.lowStockCount > 0 && (
            <button
              type="button"
              onClick={() => navigateTo('stock-alert')}
              className="flex w-full items-center gap-3 rounded-2xl border border-orange-200 bg-orange-50 px-5 py-3.5 text-left text-orange-700 transition-colors hover:bg-orange-100 dark:border-orange-900/60 dark:bg-orange-950/30 dark:text-orange-300"
            >
              <TriangleAlert size={18} className="shrink-0" />
              <span className="flex-1 text-sm font-semibold">
                有 {figures.lowStockCount} 件商品库存不足，请及时补货
              </span>
              <ChevronRight size={16} />
            </button>
          )}

          <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
            <StatTile icon={Package} caption="PRODUCTS" label="在售商品" value={String(figures.productCount)}
              onClick={() => navigateTo('products')} />
            <StatTile icon={Users} caption="CUSTOMERS" label="客户总数" value={String(figures.customerCount)}
              onClick={() => navigateTo('customers')} />
            <StatTile icon={ShoppingCart} caption="ORDERS" label="订单总数" value={String(figures.orderCount)}
              onClick={() => navigateTo('orders')} />
            <StatTile icon={Wallet} caption="TURNOVER" label="累计营业额" value={formatWholeMoney(figures.turnover)} />
          </div>

          <div className="grid grid-cols-1 gap-5 lg:grid-cols-[minmax(0,2fr)_minmax(0,1fr)]">
            <RecentOrders
              orders={recent}
              awaiting={awaitingOrders}
              onOpen={(id) => navigateTo('order-detail', { id })}
              onShowAll={() => navigateTo('orders')}
            />
            <QuickEntries onOpen={(page) => navigateTo(page)} />
          </div>
        </div>
      )}
    </div>
  );
}
