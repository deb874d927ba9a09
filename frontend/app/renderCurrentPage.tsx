import type { ReactElement } from 'react';
import { PAGES, pageOf } from './pageTable';

/** The page of a page key; a key the table does not hold shows the home page. */
export function renderCurrentPage(currentPage: string): ReactElement {
  const Page = pageOf(currentPage) ?? PAGES.home;
  return <Page />;
}
