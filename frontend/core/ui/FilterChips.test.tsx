import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { FilterChips } from './FilterChips';

afterEach(cleanup);

const OPTIONS = [
  { value: 'all', label: '全部' },
  { value: 'low', label: '低库存 (3)' },
  { value: 'out', label: '断货 (1)' },
] as const;

function row(selected: (typeof OPTIONS)[number]['value'], showLabel = false) {
  const onSelect = vi.fn();
  render(<FilterChips label="库存状态" showLabel={showLabel} options={OPTIONS} selected={selected} onSelect={onSelect} />);
  const group = screen.getByRole('group', { name: '库存状态' });
  const pressed = within(group)
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-pressed') === 'true')
    .map((b) => b.textContent);
  return { group, pressed, onSelect };
}

describe('FilterChips', () => {
  it.each(OPTIONS.map((o) => [o.value, o.label]))('with %s chosen, only "%s" is pressed', (value, label) => {
    expect(row(value as 'all').pressed).toEqual([label]);
  });

  it('hands the chip’s value to onSelect, the chosen chip’s too', () => {
    const { group, onSelect } = row('low');
    fireEvent.click(within(group).getByRole('button', { name: '断货 (1)' }));
    fireEvent.click(within(group).getByRole('button', { name: '低库存 (3)' }));
    expect(onSelect.mock.calls).toEqual([['out'], ['low']]);
  });

  it('draws its name before the chips only when asked, and never as a chip', () => {
    expect(row('all').group.textContent).toBe('全部低库存 (3)断货 (1)');
    cleanup();
    const { group } = row('all', true);
    expect(group.textContent).toBe('库存状态全部低库存 (3)断货 (1)');
    expect(within(group).getAllByRole('button')).toHaveLength(3);
  });
});
