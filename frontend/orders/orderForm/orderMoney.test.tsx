// The billing form's money, from the cart as the tiles and fields make it to
// the body sent and the totals shown: amounts that floating point cannot hold
// exactly must still add up, compare and travel as the shop wrote them.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import type { Product } from '../../core/api/types';
import { addProduct, pieceCount, setQuantity, type CartLine } from './cart';
import { buildCreateBody } from './orderCreateBody';
import { buildEditBody } from './orderEditBody';
import { formProblem, orderAmounts, type OrderFormValues } from './orderForm';
import { OrderTotals } from './OrderTotals';

afterEach(cleanup);

const product = (id: string, sell_price: number) => ({ id, name: `商品${id}`, unit: '袋', sell_price, cost_price: 0, is_active: true }) as Product;

/** A cart of `count` lines, each of `quantity` of a product at `price`, as clicks and the quantity field make it. */
function cartOf(lines: { price: number; quantity?: number; count?: number }[]): CartLine[] {
  let cart: CartLine[] = [];
  lines.forEach(({ price, quantity = 1, count = 1 }, i) => {
    for (let k = 0; k < count; k += 1) {
      const p = product(`p${i}-${k}`, price);
      cart = setQuantity(addProduct(cart, p), p.id, quantity);
    }
  });
  return cart;
}

const form = (cart: CartLine[], paidText: string): OrderFormValues => ({ customerId: 'c1', cart, notes: '', paidText, expectedDate: '' });

describe('money in the billing form', () => {
  it.each([
    { case: '3 × ¥1.10 paid "3.30"', lines: [{ price: 1.1, quantity: 3 }], paid: '3.30', total: 3.3, status: 'paid', owed: null },
    { case: 'lines of 0.1 and 0.2 paid 0.3', lines: [{ price: 0.1 }, { price: 0.2 }], paid: '0.3', total: 0.3, status: 'paid', owed: null },
    { case: '500 lines of 1.1', lines: [{ price: 1.1, count: 500 }], paid: '', total: 550, status: 'unpaid', owed: '待收 ¥550.00' },
    { case: '500 lines of 1.1 paid 549.99', lines: [{ price: 1.1, count: 500 }], paid: '549.99', total: 550, status: 'partial', owed: '待收 ¥0.01' },
    { case: '7 × ¥0.07 paid 0.49', lines: [{ price: 0.07, quantity: 7 }], paid: '0.49', total: 0.49, status: 'paid', owed: null },
    { case: 'a paid amount below a fen rounds to it', lines: [{ price: 19.99 }], paid: '19.994', total: 19.99, status: 'paid', owed: null },
  ])('$case: total $total, "$status"', ({ lines, paid, total, status, owed }) => {
    const cart = cartOf(lines);
    const values = form(cart, paid);
    const amounts = orderAmounts(values);
    expect(amounts.total).toBe(total);
    expect(amounts.paymentStatus).toBe(status);

    const created = buildCreateBody(values, undefined);
    expect([created.total_amount, created.payment_status]).toEqual([total, status]);
    expect(created.items.reduce((fen, item) => fen + Math.round(item.subtotal * 100), 0)).toBe(Math.round(total * 100));
    const edited = buildEditBody({ id: 'o1', status: 'pending' } as never, values, undefined);
    expect([edited.totalAmount, edited.paymentStatus]).toEqual([total, status.toUpperCase()]);

    render(<OrderTotals total={amounts.total} pieces={pieceCount(cart)} paid={amounts.paid} />);
    expect(screen.getByText(`¥${total.toFixed(2)}`)).toBeTruthy();
    if (owed) expect(screen.getByText(owed)).toBeTruthy();
    else {
      expect(screen.queryByText(/^待收/)).toBeNull();
      expect(screen.getByText('已付清')).toBeTruthy();
    }
  });

  it('a line’s subtotal is quantity × price to the fen', () => {
    expect(cartOf([{ price: 1.1, quantity: 3 }])[0].subtotal).toBe(3.3);
    expect(cartOf([{ price: 0.125, quantity: 3 }])[0].subtotal).toBe(0.38);
  });
});

describe('what the form refuses to send', () => {
  const line = cartOf([{ price: 10 }])[0];
  it.each([
    ['no customer', { customerId: '' }, '请选择客户'],
    ['an empty cart', { cart: [] }, '请添加商品'],
    ['a price below 0', { cart: [line, { ...line, productId: 'x', productName: '尿素', unitPrice: -5, subtotal: -5 }] }, '单价不能小于 0：尿素'],
    ['a paid amount below 0', { paidText: '-1' }, '实收金额不能小于 0'],
    ['a price of 0', { cart: [{ ...line, unitPrice: 0, subtotal: 0 }] }, null],
    ['a cart ready to save', {}, null],
  ])('%s', (_case, change, problem) => {
    expect(formProblem({ ...form([line], ''), ...change })).toBe(problem);
  });
});
