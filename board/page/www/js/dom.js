// Builds elements from the API's values as text, never as markup: every
// string goes in through textContent or an attribute.
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false)
      continue;
    if (name === 'text')
      node.textContent = String(value);
    else if (name.startsWith('on'))
      node.addEventListener(name.slice(2), value);
    else
      node.setAttribute(name, value === true ? '' : String(value));
  }
  for (const child of children) {
    if (child !== null && child !== undefined && child !== false)
      node.append(typeof child === 'string' ? document.createTextNode(child) : child);
  }
  return node;
}

export const $ = (id) => document.getElementById(id);

// Replaces a select's options with [value, label] pairs, keeping the
// chosen value when it is still offered.
export function fillSelect(select, pairs) {
  const chosen = select.value;
  select.replaceChildren(...pairs.map(([value, label]) => el('option', { value, text: label })));
  if (pairs.some(([value]) => value === chosen))
    select.value = chosen;
}

export function problem(text) {
  const box = $('problem');
  box.textContent = text || '';
  box.hidden = !text;
}
