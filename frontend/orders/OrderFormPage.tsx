import { useCallback, useMemo, useRef, useState } from 'react';
import { Save, ShoppingBag, X } from 'lucide-react';
import type { Product } from '../core/api/types';
import { failureToast } from '../core/format/failure';
import { useAppStore } from '../core/state/appStore';
import { useOrder } from '../core/state/selectors';
import { PageHeader } from '../core/ui/PageHeader';
import { SearchField } from '../core/ui/SearchField';
import { toast } from '../core/ui/toast';
import { useShortcut } from '../core/ui/useShortcut';
import { WindowedFlowList } from '../core/ui/WindowedFlowList';
import { addProduct, pieceCount, setQuantity, setUnitPrice, type CartLine } from './orderForm/cart';
import { CartLineRow } from './orderForm/CartLineRow';
import { CustomerChoice } from './orderForm/CustomerChoice';
import { formProblem, orderAmounts } from './orderForm/orderForm';
import { OrderNotFound } from './orderForm/OrderNotFound';
import { OrderTotals } from './orderForm/OrderTotals';
import { ProductGrid } from './orderForm/ProductGrid';
import { gridProducts } from './orderForm/gridProducts';
import { saveOrder } from './orderForm/saveOrder';
import { useEditPrefill } from './orderForm/useEditPrefill';

const SAVE_KEYS = ['ctrl+s', 'cmd+s'] as const;

// An edited order may bring hundreds of lines; the cart draws those in sight.
const CART_LINE_HEIGHT = 100;
const cartLineKey = (line: CartLine) => line.productId;

const FIELD_LABEL = 'mb-1 block text-xs font-bold text-slate-500 dark:text-slate-400';

export function OrderFormPage() {
  const navParams = useAppStore((s) => s.navParams);
  const products = useAppStore((s) => s.products);
  const customers = useAppStore((s) => s.customers);
  const navigateTo = useAppStore((s) => s.navigateTo);

  const editMode = navParams.mode === 'edit' && Boolean(navParams.id);
  const edited = useOrder(editMode ? navParams.id : undefined);

  const [customerId, setCustomerId] = useState(navParams.customerId ?? '');
  const [cart, setCart] = useState<CartLine[]>([]);
  const [search, setSearch] = useState('');
  const [notes, setNotes] = useState('');
  const [paidText, setPaidText] = useState('');
  const [expectedDate, setExpectedDate] = useState('');
  const [saving, setSaving] = useState(false);
  // The flag as of this moment: two quick presses of Enter come before the page is drawn again.
  const savingNow = useRef(false);
  const searchField = useRef<HTMLInputElement>(null);
  const paidField = useRef<HTMLInputElement>(null);

  const filled = useEditPrefill(edited, { setCustomerId, setNotes, setPaidText, setExpectedDate, setCart });

  const shownProducts = useMemo(() => gridProducts(products, search), [products, search]);
  const { total, paid } = orderAmounts({ cart, paidText });

  const onAdd = useCallback((product: Product) => setCart((c) => addProduct(c, product)), []);
  const onQuantity = useCallback((id: string, q: number) => setCart((c) => setQuantity(c, id, q)), []);
  const onPrice = useCallback((id: string, p: number) => setCart((c) => setUnitPrice(c, id, p)), []);
  const onNewCustomer = useCallback(() => navigateTo('customer-create', { returnTo: 'order-create' }), [navigateTo]);

  const save = async () => {
    // In edit mode without its order there is nothing to save: creating instead would make a second order.
    if (savingNow.current || (editMode && !edited)) return;
    const problem = formProblem({ customerId, cart, paidText });
    if (problem) {
      toast(problem, 'info');
      return;
    }
    savingNow.current = true;
    setSaving(true);
    try {
      await saveOrder({ customerId, cart, notes, paidText, expectedDate }, edited, filled.current);
    } catch (error) {
      console.error('保存订单失败:', error);
      toast(failureToast(edited ? '保存' : '创建', error), 'error');
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };
  const saveIfReady = () => {
    if (!savingNow.current && cart.length > 0) void save();
  };

  const focusAndSelect = (field: HTMLInputElement | null) => {
    field?.focus();
    field?.select();
  };
  useShortcut('f2', () => focusAndSelect(searchField.current));
  useShortcut('f4', () => focusAndSelect(paidField.current));
  useShortcut('escape', () => {
    const active = document.activeElement;
    if (active && (active === searchField.current || active === paidField.current)) {
      (active as HTMLElement).blur();
    } else if (cart.length > 0 && window.confirm('是否清空当前购物车？')) {
      setCart([]);
    }
  });
  useShortcut(SAVE_KEYS, saveIfReady);

  if (editMode && !edited) return <OrderNotFound />;

  return (
    <div className="flex h-full flex-col p-6">
      <PageHeader
        title={editMode ? '编辑订单' : '新建订单'}
        subtitle={editMode ? 'EDIT ORDER' : 'CREATE ORDER'}
        onBack={() => navigateTo('orders')}
      />
      <div className="flex min-h-0 flex-1 gap-6">
        <section className="flex min-w-0 flex-1 flex-col">
          <SearchField
            className="mb-4"
            inputRef={searchField}
            placeholder="搜索商品名称或规格 (F2)..."
            value={search}
            onChange={setSearch}
            trailing={
              search && (
                <button type="button" aria-label="清除搜索" className="text-slate-400 hover:text-slate-600" onClick={() => setSearch('')}>
                  <X size={16} />
                </button>
              )
            }
          />
          <div className="page-container min-h-0 flex-1 p-0 pr-1">
            <ProductGrid products={shownProducts} cart={cart} onAdd={onAdd} />
          </div>
        </section>

        <aside className="glass-card flex w-[420px] shrink-0 flex-col gap-4 overflow-y-auto p-5">
          <CustomerChoice customers={customers} customerId={customerId} onChange={setCustomerId} onNewCustomer={onNewCustomer} />

          <section className="min-h-[120px] flex-1">
            {cart.length === 0 ? (
              <div className="flex h-full flex-col items-center justify-center gap-1 py-8 text-center text-slate-400">
                <ShoppingBag size={28} />
                <p className="text-sm font-bold">购物车是空的</p>
                <p className="text-xs">请从左侧选择商品添加</p>
              </div>
            ) : (
              <WindowedFlowList label="购物车" className="flex flex-col gap-2" items={cart} rowKey={cartLineKey} estimate={CART_LINE_HEIGHT}
                renderRow={(line) => <CartLineRow line={line} onQuantity={onQuantity} onPrice={onPrice} />} />
            )}
          </section>

          <input
            className="input-field"
            placeholder="添加订单备注..."
            aria-label="订单备注"
            value={notes}
            onChange={(e) => setNotes(e.target.value)}
          />
          <div className="grid grid-cols-2 gap-3">
            <label>
              <span className={FIELD_LABEL}>实收金额 (F4)</span>
              <input
                ref={paidField}
                type="number"
                min={0}
                step={0.01}
                className="input-field"
                placeholder={`全额 ¥${total.toFixed(2)}`}
                value={paidText}
                onChange={(e) => setPaidText(e.target.value)}
                onKeyDown={(e) => {
                  if (e.key !== 'Enter') return;
                  e.preventDefault();
                  saveIfReady();
                }}
              />
            </label>
            <label>
              <span className={FIELD_LABEL}>期望日期</span>
              <input
                type="date"
                className="input-field"
                value={expectedDate}
                onChange={(e) => setExpectedDate(e.target.value)}
              />
            </label>
          </div>

          <OrderTotals total={total} pieces={pieceCount(cart)} paid={paid} />

          <button
            type="button"
            className="btn-primary flex items-center justify-center gap-2 bg-[image:var(--brand-gradient)] disabled:cursor-not-allowed disabled:opacity-50"
            disabled={saving || cart.length === 0}
            onClick={() => void save()}
          >
            <Save size={16} />
            {saving ? '正在处理...' : editMode ? '保存修改' : '确认开单'}
          </button>
        </aside>
      </div>
    </div>
  );
}
