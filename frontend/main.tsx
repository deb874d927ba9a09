import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';

function App() {
  return (
    <main className="flex h-screen items-center justify-center bg-stone-50 text-stone-800">
      <h1 className="text-2xl font-semibold">Sorv农资商户</h1>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
