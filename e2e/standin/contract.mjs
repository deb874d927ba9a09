// The words in which the stand-in states what a request body may hold, and
// the check of a body against them. A shape names every key it takes, each
// with its kind; a key written "name?" may be left out. Anything else in a
// body, a key of the wrong kind or a missing key is a refusal that names the
// key, so a slip of the client in a key's name or casing fails its tests.

const kind = (name, test) => ({ name, test });

export const text = kind('text', (v) => typeof v === 'string');
export const number = kind('number', (v) => typeof v === 'number' && Number.isFinite(v));
export const anything = kind('any value', () => true);
export const nullable = (type) => ({ ...type, name: `${type.name} or null`, nullable: true });
export const oneOf = (...values) => kind(values.map((v) => JSON.stringify(v)).join(' | '), (v) => values.includes(v));
export const listOf = (item) => ({ name: `list of ${item.name}`, item });
export const either = (...types) => kind(types.map((t) => t.name).join(' or '), (v) => types.some((t) => t.test(v)));

/** `{ "key": type, "optional?": type }` → a shape whose keys are all it takes. */
export function shape(keys) {
  const fields = new Map();
  for (const [written, type] of Object.entries(keys)) {
    const optional = written.endsWith('?');
    fields.set(optional ? written.slice(0, -1) : written, { type, optional });
  }
  return { name: 'object', fields };
}

export const object = kind('object', (v) => v !== null && typeof v === 'object' && !Array.isArray(v));
export const NO_BODY = shape({});

function checkValue(type, value, path, problems) {
  if (value === null && type.nullable) return;
  if (type.fields) {
    if (!object.test(value)) problems.push(`${path} 应为对象`);
    else checkShape(type, value, `${path}.`, problems);
    return;
  }
  if (type.item) {
    if (!Array.isArray(value)) problems.push(`${path} 应为列表`);
    else value.forEach((entry, i) => checkValue(type.item, entry, `${path}[${i}]`, problems));
    return;
  }
  if (!type.test(value)) problems.push(`${path} 应为 ${type.name}`);
}

function checkShape(bodyShape, body, prefix, problems) {
  for (const key of Object.keys(body)) {
    if (!bodyShape.fields.has(key)) problems.push(`未知字段 ${prefix}${key}`);
  }
  for (const [key, { type, optional }] of bodyShape.fields) {
    if (!(key in body)) {
      if (!optional) problems.push(`缺少字段 ${prefix}${key}`);
      continue;
    }
    checkValue(type, body[key], `${prefix}${key}`, problems);
  }
}

/** What is wrong with a body for a shape, each problem naming its key; empty when nothing is. */
export function problemsOf(bodyShape, body) {
  const problems = [];
  checkShape(bodyShape, body, '', problems);
  return problems;
}
