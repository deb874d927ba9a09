import { describe, expect, it } from 'vitest';
import type { Order } from '../../core/api/types';
import { filledFields, withCurrentFields } from './filledFields';
import type { OrderFormValues } from './orderForm';

describe('filledFields', () => {
  it.each([
    ['the record’s keys', { customer_id: 'c1', notes: '备注', paid_amount: 12.5, delivery_date: '2026-03-15' },
      { customerId: 'c1', notes: '备注', paidText: '12.5', expectedDate: '2026-03-15' }],
    ['the service’s date key, cut to the day', { deliveryDate: '2026-03-15T08:00:00Z' }, { expectedDate: '2026-03-15' }],
    ['nothing paid and no date', { paid_amount: 0 }, { paidText: '', expectedDate: '' }],
    ['a paid amount that drifted is shown to the fen', { paid_amount: 642.4000000000054 }, { paidText: '642.4' }],
    ['values of the wrong kind', { customer_id: 7, notes: null, delivery_date: 3 }, { customerId: '', notes: '', expectedDate: '' }],
  ])('%s', (_case, order, want) => {
    expect(filledFields(order as unknown as Order)).toMatchObject(want);
  });
});

describe('withCurrentFields', () => {
  const filled = { customerId: 'c1', notes: '旧备注', paidText: '', expectedDate: '' };
  const current = { customerId: 'c1', notes: '别处改的备注', paidText: '50', expectedDate: '2026-03-15' };
  const form = (change: Partial<OrderFormValues>): OrderFormValues => ({ ...filled, cart: [], ...change });

  it('a field left as it was filled takes the service’s current value', () => {
    expect(withCurrentFields(form({}), filled, current)).toMatchObject(current);
  });

  it('a field the user changed keeps the user’s value, a cleared one included', () => {
    const saved = withCurrentFields(form({ notes: '我写的', paidText: '80', expectedDate: '2026-04-01' }), filled, current);
    expect(saved).toMatchObject({ notes: '我写的', paidText: '80', expectedDate: '2026-04-01' });
    const cleared = { ...filled, expectedDate: '2026-03-15' };
    expect(withCurrentFields(form({ expectedDate: '' }), cleared, current).expectedDate).toBe('');
  });
});
