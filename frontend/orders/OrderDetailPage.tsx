import { useMemo, useState } from 'react';
import type { Product } from '../core/api/types';
import { FileX, Pencil, Printer, ShoppingCart, Trash2, Undo2 } from 'lucide-react';
import { useAuth } from '../core/auth/AuthContext';
import { formatDate } from '../core/format/dates';
import { failureToast } from '../core/format/failure';
import { orderLabel } from '../core/format/orders';
import { useAppStore } from '../core/state/appStore';
import { orderWrites } from '../core/state/records';
import { memoOnList, useCustomer, useOrder } from '../core/state/selectors';
import { MissingRecord } from '../core/ui/MissingRecord';
import { PageHeader } from '../core/ui/PageHeader';
import { Spinner } from '../core/ui/Spinner';
import { toast } from '../core/ui/toast';
import { printHtml } from '../core/print/printHtml';
import { BatchDialog } from './orderDetail/BatchDialog';
import { BatchList } from './orderDetail/BatchList';
import { buildPrintData } from './orderDetail/buildPrintData';
import { DeliveryInfoCard } from './orderDetail/DeliveryInfoCard';
import { ReceiptList, RestockList, ReturnList } from './orderDetail/EntryLists';
import { exportHtmlAsPng } from './orderDetail/exportPng';
import { useLoadedOrder } from '../core/orders/loadOrder';
import { NotesCard } from './orderDetail/NotesCard';
import { OrderLines } from './orderDetail/OrderLines';
import { computeOrderAmounts } from '../core/orders/orderAmounts';
import { detailsList, heldDetails, parseOrderDetails } from '../core/orders/orderDetails';
import { LINES_NOT_LOADED, sendFullUpdate, toastWriteFailure, type FullWrite } from '../core/orders/orderWritesFull';
import { imageName, PrintDialog, type OrderDocument } from './orderDetail/PrintDialog';
import { RestockDialog } from './orderDetail/RestockDialog';
import { ReturnDialog } from './orderDetail/ReturnDialog';
import { AmountCard, CustomerCard, StatusCard } from './orderDetail/SummaryCards';
import { useShopAndStaff } from './orderDetail/useShopAndStaff';

type Dialog = 'restock' | 'batch' | 'return' | 'print' | null;

// Built once per product list, not on every visit of the page.
const productsById = memoOnList((products: readonly Product[]) => new Map(products.map((p) => [p.id, p])));

export function OrderDetailPage() {
  const id = useAppStore((s) => s.navParams.id);
  const navigateTo = useAppStore((s) => s.navigateTo);
  const products = useAppStore((s) => s.products);
  const order = useOrder(id);
  const customer = useCustomer(order?.customer_id);
  const { user } = useAuth();
  const { loading, loaded, setLoaded } = useLoadedOrder(id);
  const { shopName, staff } = useShopAndStaff();
  const [dialog, setDialog] = useState<Dialog>(null);
  const [deleting, setDeleting] = useState(false);
  const [expanded, setExpanded] = useState<number | null>(null);
  const [restocksOpen, setRestocksOpen] = useState(false);
  const [useCustomerShopName, setUseCustomerShopName] = useState(false);
  const [exporting, setExporting] = useState(false);

  const productIndex = productsById(products);
  const held = heldDetails(order, loaded);
  const doc = useMemo(() => parseOrderDetails(held), [held]);
  const lines = useMemo(() => loaded?.items ?? [], [loaded]);
  // The same lists on every redraw of one document, so that the rows drawn from them are not drawn again.
  const lists = useMemo(() => ({
    batches: detailsList(doc, 'deliveryBatches'),
    receipts: detailsList(doc, 'paperReceipts'),
    restocks: detailsList(doc, 'restockRecords'),
    returns: detailsList(doc, 'returnRecords'),
  }), [doc]);

  if (loading) {
    return <div className="flex h-full items-center justify-center py-24"><Spinner /></div>;
  }
  if (!order) {
    return <MissingRecord title="订单详情" subtitle="ORDER DETAIL" icon={FileX} message="订单不存在" backLabel="返回订单列表"
      onBack={() => navigateTo('orders')} />;
  }

  const amounts = computeOrderAmounts(order, lines, doc);
  const { batches, receipts, restocks, returns } = lists;
  const notes = [loaded?.notes, order.notes].find((n) => n !== undefined && n !== null) ?? '';

  const printData = () =>
    buildPrintData({ order, loaded, customer, products, doc, amounts, shopName, useCustomerShopName, salespersonName: user?.name ?? '' });

  // A document without its lines would print a total of nothing against what was paid.
  const refuseWithoutLines = () => {
    if (loaded) return false;
    toast(LINES_NOT_LOADED, 'error');
    return true;
  };
  const print = (document: OrderDocument) => {
    if (refuseWithoutLines()) return;
    setDialog(null);
    void document.build(printData()).then(printHtml, () => undefined);
  };
  const exportImage = async (document: OrderDocument) => {
    if (refuseWithoutLines()) return;
    setExporting(true);
    try {
      await exportHtmlAsPng(await document.build(printData()), imageName(document, order.id));
    } finally {
      setExporting(false);
    }
  };

  // After a write the page holds the order as the service now has it, lines included.
  const writeFull = async (change: FullWrite) => {
    const { written } = await sendFullUpdate(order.id, loaded, change);
    setLoaded(written);
  };

  const saveNotes = async (text: string) => {
    try {
      await writeFull({ overrides: { notes: text } });
    } catch (error) {
      toastWriteFailure('保存', error);
      return false;
    }
    return true;
  };

  const remove = async () => {
    setDeleting(true);
    try {
      await orderWrites.remove(order.id);
    } catch (error) {
      toast(failureToast('删除', error), 'error');
      setDeleting(false);
      return;
    }
    navigateTo('orders');
  };

  return (
    <div className="page-container">
      <PageHeader
        title="订单详情"
        subtitle={`NO. ${orderLabel(order)}  ·  ${formatDate(order.created_at, 'YYYY-MM-DD HH:mm')}`}
        onBack={() => navigateTo('orders')}
        actions={
          <>
            <button type="button" className="btn-ghost" onClick={() => setDialog('print')}><Printer size={15} />打印</button>
            <button type="button" className="btn-ghost" onClick={() => navigateTo('order-edit', { id: order.id, mode: 'edit' })}>
              <Pencil size={15} />编辑
            </button>
            <button type="button" className="btn-danger" disabled={deleting} onClick={() => void remove()}><Trash2 size={15} />删除</button>
          </>
        }
      />
      {order.status !== 'cancelled' && (
        <div className="mb-5 flex gap-3">
          <button type="button" className="btn-primary" onClick={() => setDialog('restock')}><ShoppingCart size={16} />加购商品</button>
          <button type="button" className="btn-secondary !text-orange-600" onClick={() => setDialog('return')}><Undo2 size={16} />退货</button>
        </div>
      )}
      <div className="grid grid-cols-1 gap-5 lg:grid-cols-[minmax(0,1fr)_minmax(0,2fr)]">
        <div className="flex flex-col gap-5">
          <CustomerCard order={order} customer={customer} onOpen={(cid) => navigateTo('customer-detail', { id: cid })} />
          <StatusCard order={order} amounts={amounts} />
          <AmountCard order={order} amounts={amounts} />
          <NotesCard notes={notes} onSave={saveNotes} />
          <DeliveryInfoCard order={order} onOpenDelivery={() => navigateTo('delivery')} />
        </div>
        <div className="flex flex-col gap-5">
          <OrderLines lines={lines} total={amounts.goodsTotal} products={productIndex} />
          <BatchList batches={batches} products={products} expanded={expanded}
            onToggle={(i) => setExpanded((e) => (e === i ? null : i))}
            onOpenBatch={(batchId) => navigateTo('delivery-batch-detail', { batchId, orderId: order.id })}
            onNewBatch={() => setDialog('batch')} />
          {receipts.length > 0 && <ReceiptList receipts={receipts} />}
          {restocks.length > 0 && <RestockList records={restocks} products={products} open={restocksOpen} onToggle={() => setRestocksOpen(!restocksOpen)} />}
          {returns.length > 0 && <ReturnList records={returns} lines={lines} products={products} />}
        </div>
      </div>
      {dialog === 'restock' && (
        <RestockDialog orderId={order.id} write={writeFull} products={products} onClose={() => setDialog(null)}
          onSaved={() => { setDialog(null); setRestocksOpen(true); }} />
      )}
      {dialog === 'batch' && (
        <BatchDialog batches={batches} write={writeFull} lines={lines} products={products} staff={staff} onClose={() => setDialog(null)} />
      )}
      {dialog === 'return' && <ReturnDialog returns={returns} write={writeFull} lines={lines} onClose={() => setDialog(null)} />}
      {dialog === 'print' && (
        <PrintDialog onClose={() => setDialog(null)} useCustomerShopName={useCustomerShopName} onSwitch={setUseCustomerShopName}
          exporting={exporting} onPrint={print} onExport={(d) => void exportImage(d)} />
      )}
    </div>
  );
}
