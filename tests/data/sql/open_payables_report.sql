SELECT I.*, V.VendorNo, V.VendorName, V.CurrencyID, C.ExchangeRate FROM APInv I INNER JOIN Vendor V ON I.VendorID = V.VendorID INNER JOIN Currency C ON V.CurrencyID = C.CurrencyID WHERE I.Owing <> 0
ORDER BY V.VendorName, V.VendorNo, I.InvoiceDate, I.InvoiceNo
