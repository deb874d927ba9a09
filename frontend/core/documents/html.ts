// The documents are HTML text made from the shop's data: product names,
// customer names and notes are typed by people, so every value that goes into
// the text is escaped unless it is itself markup made here.

import { escapeHtml } from '../print/escapeHtml';

export { escapeHtml };

/** Markup made by the builders, which `html` inserts unescaped. */
export class Markup {
  constructor(readonly text: string) {}
  toString(): string {
    return this.text;
  }
}

function insert(value: unknown): string {
  if (value instanceof Markup) return value.text;
  if (Array.isArray(value)) return value.map(insert).join('');
  if (value === null || value === undefined || value === false) return '';
  return escapeHtml(String(value));
}

/** A template whose values are escaped (lists joined, nothing and false left out), nested `html` excepted. */
export function html(strings: TemplateStringsArray, ...values: unknown[]): Markup {
  let text = strings[0];
  values.forEach((value, i) => {
    text += insert(value) + strings[i + 1];
  });
  return new Markup(text);
}
