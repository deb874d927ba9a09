import { LIT_NAV_ENTRY } from '../state/types';

/** Lit on its own page and on the pages of its family; on a key no page has, nothing is lit. */
export function isNavActive(current: string, id: string): boolean {
  if (current === id) return true;
  return Object.prototype.hasOwnProperty.call(LIT_NAV_ENTRY, current) && LIT_NAV_ENTRY[current as keyof typeof LIT_NAV_ENTRY] === id;
}
