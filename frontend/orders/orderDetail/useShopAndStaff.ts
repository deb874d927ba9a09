import { useEffect, useState } from 'react';
import { apiClient } from '../../core/api/client';

export interface StaffChoice {
  id: string;
  name: string;
  role: string;
}

/** The shop's name for the documents and the staff for the driver choice; empty until known, and on failure. */
export function useShopAndStaff() {
  const [shopName, setShopName] = useState('');
  const [staff, setStaff] = useState<StaffChoice[]>([]);
  useEffect(() => {
    let current = true;
    apiClient
      .getShopInfo()
      .then((shop) => current && shop.name && setShopName(shop.name))
      .catch(() => undefined);
    apiClient
      .getStaff()
      .then((members) => current && setStaff(members.map(({ id, name, role }) => ({ id, name, role }))))
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, []);
  return { shopName, staff };
}
