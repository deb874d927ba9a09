import { UserX } from 'lucide-react';
import { MissingRecord } from '../core/ui/MissingRecord';

export function CustomerNotFound({ onBack }: { onBack: () => void }) {
  return (
    <MissingRecord title="客户" subtitle="CUSTOMER" icon={UserX} message="客户不存在" backLabel="返回客户列表" onBack={onBack} />
  );
}
