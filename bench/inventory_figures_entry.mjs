// The inventory's rules as the front end ships them, for inventory_figures.mjs.
export { activeByStock, inventoryFigures } from '../frontend/products/stock.ts';
export { stockListOf } from '../frontend/products/productFilters.ts';
