import { FilePlus2 } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function OrderFormPage() {
  return <PlaceholderPage title="开单" subtitle="NEW ORDER" icon={FilePlus2} />;
}
