SELECT I.*, V.CurrencyID FROM UnIReceipt I INNER JOIN Vendor V ON I.VendorID = V.VendorID
WHERE I.Posted = false
