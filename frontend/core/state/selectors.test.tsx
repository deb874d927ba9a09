import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import type { Customer, Order, Product } from '../api/types';
import { useAppStore } from './appStore';
import {
  customerById,
  memoOnList,
  orderById,
  ordersOfCustomer,
  productById,
  selectOrdersOfCustomer,
  useCustomer,
  useOrdersOfCustomer,
} from './selectors';

const initial = useAppStore.getState();
const customer = (id: string, name = id) => ({ id, name }) as Customer;
const order = (id: string, customer_id: string) => ({ id, customer_id }) as Order;

beforeEach(() => useAppStore.setState(initial, true));
afterEach(cleanup);

describe('memoOnList', () => {
  it('builds once per list and again only for another list', () => {
    const built: number[] = [];
    const sizeOf = memoOnList((list: readonly number[]) => {
      built.push(list.length);
      return list.length;
    });
    const a = [1, 2];
    sizeOf(a);
    sizeOf(a);
    sizeOf([1, 2, 3]);
    sizeOf([1, 2, 3]);
    expect(built).toEqual([2, 3, 3]);
  });
});

describe('lookups from plain code', () => {
  it.each([
    ['a known id', 'c2', 'zwei'],
    ['the first of two records with one id', 'dup', 'first'],
    ['an unknown id', 'nobody', undefined],
    ['no id at all', undefined, undefined],
  ])('customerById with %s', (_case, id, name) => {
    useAppStore.setState({ customers: [customer('c1'), customer('c2', 'zwei'), customer('dup', 'first'), customer('dup', 'second')] });
    expect(customerById(id)?.name).toBe(name);
  });

  it('finds an order by id and follows a new order list', () => {
    useAppStore.setState({ orders: [order('o1', 'c1'), order('o2', 'c2')] });
    expect(orderById('o2')?.customer_id).toBe('c2');
    expect(orderById(undefined)).toBeUndefined();
    useAppStore.getState().setOrders([order('o2', 'c9')]);
    expect([orderById('o1'), orderById('o2')?.customer_id]).toEqual([undefined, 'c9']);
  });

  it('follows a new list at once', () => {
    useAppStore.setState({ products: [{ id: 'p1', name: 'old' } as Product] });
    expect(productById('p1')?.name).toBe('old');
    useAppStore.getState().setProducts([{ id: 'p1', name: 'new' } as Product]);
    expect(productById('p1')?.name).toBe('new');
  });

  it('finds an order until a new list no longer holds it', () => {
    useAppStore.setState({ orders: [order('o1', 'c1'), order('o2', 'c1')] });
    expect(orderById('o2')?.id).toBe('o2');
    useAppStore.getState().setOrders([order('o1', 'c1')]);
    expect(orderById('o2')).toBeUndefined();
  });

  it('gives a customer’s orders in list order, the same array while the list stays, and one empty list for none', () => {
    const orders = [order('o1', 'c1'), order('o2', 'c2'), order('o3', 'c1')];
    useAppStore.setState({ orders });
    const own = ordersOfCustomer('c1');
    expect(own.map((o) => o.id)).toEqual(['o1', 'o3']);
    expect(ordersOfCustomer('c1')).toBe(own);
    expect(ordersOfCustomer('nobody')).toEqual([]);
    expect(ordersOfCustomer('nobody')).toBe(selectOrdersOfCustomer(useAppStore.getState(), undefined));
    useAppStore.getState().setOrders([...orders, order('o4', 'c1')]);
    expect(ordersOfCustomer('c1').map((o) => o.id)).toEqual(['o1', 'o3', 'o4']);
  });
});

describe('lookups in components', () => {
  function Card({ id }: { id: string }) {
    const c = useCustomer(id);
    const own = useOrdersOfCustomer(id);
    return <p>{`${c?.name ?? '客户不存在'}: ${own.length}`}</p>;
  }

  it('draw again when the list brings a changed record', () => {
    useAppStore.setState({ customers: [customer('c1', '赵')], orders: [order('o1', 'c1')] });
    render(<Card id="c1" />);
    expect(screen.getByText('赵: 1')).toBeTruthy();
    act(() => useAppStore.getState().setCustomers([customer('c1', '钱')]));
    expect(screen.getByText('钱: 1')).toBeTruthy();
    act(() => useAppStore.getState().setOrders([]));
    expect(screen.getByText('钱: 0')).toBeTruthy();
    act(() => useAppStore.getState().setCustomers([]));
    expect(screen.getByText('客户不存在: 0')).toBeTruthy();
  });
});
