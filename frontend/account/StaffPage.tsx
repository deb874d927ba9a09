import { UsersRound } from 'lucide-react';
import { PlaceholderPage } from '../core/ui/PlaceholderPage';

export function StaffPage() {
  return <PlaceholderPage title="员工管理" subtitle="STAFF MANAGEMENT" icon={UsersRound} />;
}
