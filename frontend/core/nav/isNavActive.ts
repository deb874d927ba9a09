import { pageOf } from '../../app/pageTable';

/** Lit on its own page and on the pages of its family, as the page table declares them. */
export function isNavActive(current: string, id: string): boolean {
  return current === id || pageOf(current)?.navEntry === id;
}
