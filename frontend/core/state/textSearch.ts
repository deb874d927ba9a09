// The list pages' text search: plain, case-sensitive substring over a few
// fields of each record, an empty search matching every record. A list keeps
// one text per record, built once per list, so a keystroke costs one
// substring test per record, or fewer while the user types on.

const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

/**
 * What the search looks in for one record: its fields joined by line breaks,
 * which a search field cannot hold, so no match runs across two of them. A
 * missing field, or one that is not text, holds nothing.
 */
export function searchText(...fields: unknown[]): string {
  return fields.map(textOf).join('\n');
}

/**
 * A search over the texts of one list that remembers its last answer: text
 * typed on to the last search can only narrow it, so only the last matches
 * are looked at again. Answers the places of the matching records, in order.
 */
export function createTextSearch(texts: readonly string[]): (search: string) => readonly number[] {
  let last: { search: string; places: number[] } | null = null;
  return (search) => {
    if (last && last.search === search) return last.places;
    const places: number[] = [];
    if (last && search.includes(last.search)) {
      for (const i of last.places) if (texts[i].includes(search)) places.push(i);
    } else {
      for (let i = 0; i < texts.length; i += 1) if (search === '' || texts[i].includes(search)) places.push(i);
    }
    last = { search, places };
    return places;
  };
}
